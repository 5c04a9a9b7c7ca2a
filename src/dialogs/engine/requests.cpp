// What all requests share, and the built-ins DialogControlState and DialogObject.
#include "dialogs/engine/requests.h"

#include "dialogs/engine/control_variables.h"
#include "dialogs/engine/controls.h"
#include "dialogs/engine/hosted_control.h"
#include "dialogs/engine/window.h"
#include "engine/builtin.h"
#include "engine/errors.h"

namespace zor {
namespace {

void ReportBadArgument(InterpreterContext& context, MessageId error, const Value& value) {
    const VariableTable& variables = *context.Variables;
    const bool named =
        value.IsFromVariable() && value.SourceTable == variables.Id && variables.IsOccupied(value.SourceIndex);
    ReportDialogError(context, error, named ? variables[value.SourceIndex].Name : "");
}

enum class StateRequest : uint16_t { SetFocus = 1, GetStyle, AddStyle, RemoveStyle, GetFocus, PointAt };

int32_t ChangeStyle(InterpreterContext& context, Control& control, bool add, Text<char> text) {
    constexpr uint32_t kAffectsLook = kStyleInvisible | kStyleDisabled | kStylePassword | kStyleDefaultButton |
                                      kStyleFlat | kStyleCentered | kStyleRightAligned;
    if (!IsIntegerText(text)) return ReportDialogError(context, Error::DialogNumberExpected, text);
    const uint32_t bits = TextToInt(text);
    if (!ApplyControlStyle(control, add, bits)) return 0;
    if (bits & kAffectsLook) {
        RepaintBehind(control.Window);
        RepaintBehind(control.Arrows);
    }
    return 1;
}

int32_t DoDialogControlState(InterpreterContext& context, HWND window, uint16_t number, StateRequest request,
                             Text<char> value) {
    Dialog* dialog = DialogOfWindow(window);
    if (!dialog) return 0;
    if (request < StateRequest::SetFocus || request > StateRequest::PointAt)
        return ReportBadNumber(context, Error::BadDialogRequest, static_cast<int32_t>(request));
    if (request == StateRequest::GetFocus) {
        const Control* focused = dialog->ControlByWindow(GetFocus());
        return focused ? focused->Number : 0;
    }

    Control* control = RequestedControl(context, *dialog, number);
    if (!control || !IsWindow(control->Window)) return 0;
    switch (request) {
        case StateRequest::SetFocus: return SetFocus(dialog->LastFocus = control->Window) != nullptr;
        case StateRequest::GetStyle: return control->Style;
        case StateRequest::PointAt:
            if (!IsIconic(window)) MovePointerTo(*control);
            return 1;
        default: return ChangeStyle(context, *control, request == StateRequest::AddStyle, value);
    }
}

enum class ObjectRequest : int32_t { AddEvent = 1, RemoveEvent, ControlObject, LoadPicture };

Value DoDialogObject(InterpreterContext& context, HWND window, int32_t number, ObjectRequest request, Value* name,
                     std::optional<int32_t> eventId) {
    using enum ObjectRequest;
    const auto missingArgument = [&] {
        return FailWithHint(context, Error::WrongArgumentCount, Hint::MissingParenthesis);
    };
    Dialog* dialog = DialogOfWindow(window);
    if (!dialog) return Value(context);
    if (request < AddEvent || request > LoadPicture)
        return ReportBadNumber(context, Error::BadDialogRequest, static_cast<int32_t>(request));
    if (request == LoadPicture) return name ? ComControlLoadPicture(context, *name) : missingArgument();

    Control* control = RequestedControl(context, *dialog, number);
    if (!control) return Value(context);
    if (!control->Is(ControlType::ComControl)) return ReportBadNumber(context, Error::RequestNotForControl, number);
    if (request == ControlObject) return ComControlGetObject(context, *control);
    if (!name || (request == AddEvent && !eventId)) return missingArgument();
    return request == AddEvent ? ComControlAddEvent(context, *control, *name, *eventId)
                               : ComControlRemoveEvent(context, *control, *name);
}

}  // namespace

std::optional<int32_t> IntegerArgument(InterpreterContext& context, Value& value) {
    if (ValueToInteger(context, value, false)) return value.Integer;
    ReportBadArgument(context, Error::DialogNumberExpected, value);
    return std::nullopt;
}

std::optional<std::wstring> TextArgument(InterpreterContext& context, Value& value, MessageId fault) {
    auto text = PlatformTextOf(context, value);
    if (!text) ReportBadArgument(context, fault, value);
    return text;
}

Control* RequestedControl(InterpreterContext& context, Dialog& dialog, int32_t number) {
    Control* control = dialog.ControlByNumber(number);
    if (!control) ReportBadNumber(context, Error::BadControlNumber, number);
    return control;
}

bool IsEditControl(const Control& control) {
    return control.IsEdit();
}

bool IsListControl(const Control& control) {
    return control.IsList();
}

bool HasTitle(const Control& control) {
    return control.IsLabel() || control.IsPushButton() || control.Is(ControlType::Picture, ControlType::GroupBox);
}

bool Scrolls(const Control& control) {
    return control.IsListBox() || control.Is(ControlType::MultiLineBox);
}

BUILTIN(DialogControlState, Bind<DoDialogControlState>);
BUILTIN(DialogObject, Bind<DoDialogObject>);

}  // namespace zor
