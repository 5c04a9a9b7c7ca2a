// The window class "ZorComWin": a child window that hosts what its text names.
#pragma once

#include "com/event_handler.h"

namespace zor {

constexpr char kComHostClass[] = "ZorComWin";

/// Offers the key or mouse message at the last parameter to the control. The answer 1 takes it.
constexpr UINT kOfferInputMessage = 0x37F;

/// The creation parameter of a host window. When creation fails, the error is in `Context`.
struct ComHostCreateParams {
    uint32_t Size = sizeof(ComHostCreateParams);
    InterpreterContext* Context = nullptr;
    const char* LicenceKey = nullptr;
    uint32_t Reserved[2] = {};
    HFONT Font = nullptr;
    COLORREF BackColor = CLR_INVALID;
    BOOL Wide = FALSE;
};
static_assert(sizeof(void*) != 4 || sizeof(ComHostCreateParams) == 32);

void RegisterComHostClass(bool wide);

// All of these do nothing, and store no error, for a window that no longer exists.

/// The control's automation interface; empty when there is none.
ComPtr<IDispatch> SendHostGetControl(HWND window);

/// Asks the control to hold its events back, or to resume them.
void SendHostFreezeEvents(HWND window, bool freeze);

/// Sends one of the control's events to a dialog's procedure, for as long as the window exists.
bool HostAddEventHandler(HWND window, std::wstring_view event, std::string_view procedure, DialogEventTarget target);
bool HostRemoveEventHandler(HWND window, std::wstring_view event);

enum class AmbientColor { Back, Fore };

/// Changes a colour of the surroundings, and tells the control.
bool SetComControlColors(HWND window, COLORREF color, AmbientColor which);

}  // namespace zor
