// Joins the BUILTIN and INT_CONTROL rows of all folders. One that is missing fails the link.
#include "engine/builtin.h"
#include "engine/int_control.h"

namespace zor {

#define KEYWORD(name, spelling, kind)
#define CONSTANT(name, value)
#define INTERNAL(name, spelling, signature)

#define FUNCTION(name, signature) extern const Builtin kBuiltin##name;
#include "resources/keywords.inc"
#undef FUNCTION

const Builtin* FindBuiltin(Token token) {
    switch (token) {
// clang-format off
#define FUNCTION(name, signature) case Token::name: return &kBuiltin##name;
#include "resources/keywords.inc"
        // clang-format on
        default: return nullptr;
    }
}

#define REQUEST(number) extern const IntControlHandler kIntControl##number;
#include "resources/int_control.inc"
#undef REQUEST

IntControlHandler FindIntControlRequest(int32_t number) {
    switch (number) {
// clang-format off
#define REQUEST(number) case number: return kIntControl##number;
#include "resources/int_control.inc"
        // clang-format on
        default: return nullptr;
    }
}

/// Never called. A message number that two lists define is a duplicate case here.
[[maybe_unused]] static void CheckMessageNumbers(int number) {
    switch (number) {
#define MESSAGE(number, name, text) case number:
#define LABEL MESSAGE
#define HINT MESSAGE
#include "resources/messages.inc"
        break;
    }
}

}  // namespace zor
