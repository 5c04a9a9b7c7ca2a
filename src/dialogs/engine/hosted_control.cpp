/*
 * Connects a control that hosts a COM object with the host window: it creates that window, passes
 * colour and freeze changes on, and answers the script's requests about events, the object and
 * pictures. Requests that take a text check it before use, and events come back through the
 * dialog's procedure.
 */
#include "dialogs/engine/hosted_control.h"

#include "com/hosting/host_window.h"
#include "com/hosting/standard_objects.h"
#include "dialogs/engine/controls.h"
#include "dialogs/engine/procedure.h"

namespace zor {

bool CreateComControl(Control& control, DWORD windowStyle) {
    // The class must exist before a window of it can be created.
    RegisterComHostClass(Platform.IsWinNT);
    // These parameters end with this function, so they may be used only while the window is being
    // created. A missing licence key goes in as null, not as an empty text.
    ComHostCreateParams parameters{.Context = &control.Owner->Context,
                                   .LicenceKey = control.LicenceKey ? control.LicenceKey->c_str() : nullptr,
                                   .Font = control.Font(),
                                   .BackColor = control.BackColor,
                                   .Wide = Platform.IsWinNT};
    control.Window = CreateControlWindow(control, kComHostClass, control.Caption, windowStyle, 0, &parameters);
    return control.Window;
}

void FreezeComControlEvents(const Control& control, bool freeze) {
    SendHostFreezeEvents(control.Window, freeze);
}

void SetComControlColors(const Control& control) {
    SetComControlColors(control.Window, control.BackColor, AmbientColor::Back);
}

Value ComControlAddEvent(InterpreterContext& context, Control& control, Value& eventName, int32_t eventId) {
    if (!RequireText<wchar_t>(context, eventName)) return Value(context);
    // The handler below holds this reference beyond the call. It stays valid while the dialog
    // lives, since a Dialog cannot be copied or moved.
    Dialog& dialog = *control.Owner;
    // The handler goes with the host window, and so before the dialog's records.
    const auto call = [&dialog](const UdfBinder& binder) {
        CallDialogProcedure(dialog, DialogEvent::ComEvent, nullptr, binder);
    };
    return Value(context, HostAddEventHandler(control.Window, eventName.AsText<wchar_t>(), dialog.Procedure,
                                              {dialog.Window, control.Number, eventId, call}));
}

Value ComControlRemoveEvent(InterpreterContext& context, Control& control, Value& eventName) {
    // The && keeps AsText from running on a value that RequireText has refused; the result is then
    // false.
    return Value(context, RequireText<wchar_t>(context, eventName) &&
                              HostRemoveEventHandler(control.Window, eventName.AsText<wchar_t>()));
}

Value ComControlGetObject(InterpreterContext& context, Control& control) {
    ComPtr dispatch = SendHostGetControl(control.Window);
    if (!dispatch) return context.FailIfClear(Error::NullObject);
    Value object(context);
    SetObjectValue(context, object, std::move(dispatch));
    return object;
}

Value ComControlLoadPicture(InterpreterContext& context, Value& fileName) {
    if (!RequireText<wchar_t>(context, fileName)) return Value(context);
    return LoadPictureValue(context, fileName.AsText<wchar_t>());
}

}  // namespace zor
