// The numbers of errors and other texts. The lists themselves are in resources/messages.
#pragma once

#include <cstdint>

namespace zor {

/// An id of the string table. An error's number is the id of its text.
enum class MessageId : uint16_t {};

constexpr int32_t Number(MessageId id) {
    return static_cast<int32_t>(id);
}

namespace Error {
inline constexpr MessageId None{0};

// Control codes: they travel like errors but have no text.
inline constexpr MessageId Exit{9000};
inline constexpr MessageId Stopped{9012};
inline constexpr MessageId FromCall{9013};        // reported in a called file, or by a built-in itself
inline constexpr MessageId FromExtender{9014};    // an extender's or the host's error, already reported
inline constexpr MessageId FromFunction{9015};    // reported inside a user-defined function
inline constexpr MessageId FromErrorEvent{9016};  // the script's own error, already reported
inline constexpr MessageId Terminated{9019};
inline constexpr MessageId TakenByHandler{9998};  // a handler function supplied a failed assignment's value
}  // namespace Error

constexpr bool IsControlCode(MessageId id) {
    return id >= Error::Exit;
}

/// One of the codes that stand for an error whose number is in CarriedError.
constexpr bool IsCarrierCode(MessageId id) {
    return id >= Error::FromCall && id <= Error::FromErrorEvent;
}

enum class Severity { Minor, Moderate, Fatal };

constexpr Severity SeverityOf(MessageId error) {
    return Number(error) <= 2000 ? Severity::Minor : Number(error) <= 3000 ? Severity::Moderate : Severity::Fatal;
}

}  // namespace zor

#define MESSAGE_LIST "resources/messages/engine.inc"
#include "resources/declare_messages.inc"
#define MESSAGE_LIST "resources/messages/common.inc"
#include "resources/declare_messages.inc"

namespace zor {

// An extender's errors and the script's own have their number in CarriedError and their text in UserErrorText.

constexpr bool IsExtenderError(MessageId id) {
    return id == Error::ExtenderMinor || id == Error::ExtenderModerate || id == Error::ExtenderSevere ||
           id == Error::FromExtender;
}

constexpr bool IsUserError(MessageId id) {
    return id == Error::UserMinor || id == Error::UserModerate || id == Error::UserSevere ||
           id == Error::FromErrorEvent;
}

}  // namespace zor
