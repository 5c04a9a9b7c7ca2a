// One request to DLLServices, and the handlers that live outside dll_services.cpp. docs/services.md
// says what each takes and answers.
#pragma once

#include "engine/value.h"

namespace zor {

struct ServiceRequest {
    InterpreterContext& Context;
    /// Texts, buffers or numbers, as the request uses them. Either may be null.
    char *Pointer1, *Pointer2;
    intptr_t Number1, Number2;

    Text<char> Text1() const { return Pointer1; }
    Text<char> Text2() const { return Pointer2; }
    int32_t Int1() const { return static_cast<int32_t>(Number1); }
    int32_t Int2() const { return static_cast<int32_t>(Number2); }
};

/// Copies a text into a buffer of the caller's, cut and terminated.
inline void CopyOut(char* buffer, intptr_t size, std::string_view text) {
    XStrCopy(buffer, text, std::max<intptr_t>(size, 0));
}

namespace service {

// Variables, elements and buffers.
intptr_t SetVariableOrBuffer(const ServiceRequest& request);
intptr_t GetVariable(const ServiceRequest& request);
intptr_t GetVariableTable(const ServiceRequest& request);
intptr_t GetElement(const ServiceRequest& request);
intptr_t SetElement(const ServiceRequest& request);
intptr_t GetComValue(const ServiceRequest& request);
intptr_t FillBuffer(const ServiceRequest& request);
intptr_t GetBufferInfo(const ServiceRequest& request);
intptr_t PokeBuffer(const ServiceRequest& request);

// Windows and their menus.
intptr_t FindMenuCommand(const ServiceRequest& request);
intptr_t SaveWindowPosition(const ServiceRequest& request);
intptr_t PlaceWindow(const ServiceRequest& request);
intptr_t ActivateByTitle(const ServiceRequest& request);

}  // namespace service
}  // namespace zor
