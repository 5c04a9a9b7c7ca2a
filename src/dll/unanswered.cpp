// Stand-ins for what no subsystem defines yet. This file is linked last and the linker takes the first
// definition, so a real one elsewhere replaces its stand-in without any change here.
#include "dialogs/engine/hosted_control.h"
#include "engine/builtin.h"
#include "engine/int_control.h"
#include "engine/services.h"
#include "interaction/event_sound.h"
#include "interaction/foreground.h"

// clang-format off
namespace zor {

#define KEYWORD(name, spelling, kind)
#define CONSTANT(name, value)
#define INTERNAL(name, spelling, signature)
#define FUNCTION(name, signature) extern const Builtin kBuiltin##name{Undefined};
static void Undefined(Call& call) { call.Context.Fail(Error::FunctionNotDefined); }
#include "resources/keywords.inc"
#define REQUEST(number) INT_CONTROL(number, nullptr);
#include "resources/int_control.inc"

bool ForceForeground(InterpreterContext&, HWND, ActivationFor) { return false; }
bool AllowUserInput(InterpreterContext&, bool) { return false; }
int32_t PlayEventSound(InterpreterContext&, Text<char>, int32_t) { return 0; }

bool RegisterNotifyWindowClass() { return true; }
bool RegisterDialogClass() { return true; }
bool RegisterOldDialogClass() { return true; }
bool RegisterDialogBoxClass() { return true; }
int32_t MeasureDefaultWindowBottom(InterpreterContext&) { return 0; }
void FreeLoadedLibraries(InterpreterContext&) {}
void ShutdownExtenders(InterpreterContext&) {}
void UnloadExtenders(InterpreterContext&) {}

bool CopyVariantValue(InterpreterContext&, const ValueFields&, ValueFields&) { return false; }
bool ShareVariantValue(InterpreterContext&, const ValueFields&, ValueFields&) { return false; }
void ClearVariant(InterpreterContext&, ValueFields&) {}
bool ConvertVariantValue(InterpreterContext&, ValueFlags, ValueFields&) { return false; }
bool VariantValueForCompare(InterpreterContext&, ValueFields&) { return false; }
bool ArgToComValue(InterpreterContext&, Value&) { return false; }
bool VariantValueForExtender(InterpreterContext&, ValueFields&) { return false; }
bool ObjectToDispatchForExtender(InterpreterContext&, ValueFields&) { return false; }
bool IsVariantString(const ValueFields&) { return false; }
bool VariantNeedsFloat(const ValueFields&) { return false; }
std::string VariantTypeText(const ValueFields&) { return {}; }
void DoOleObjectCall(InterpreterContext& context, Value&) { context.Fail(Error::FunctionNotDefined); }
void ReadSafeArrayElement(InterpreterContext&, VariableTable&, Slot, Value&) {}
void WriteSafeArrayElement(InterpreterContext&, VariableTable&, Slot, Value&) {}
int32_t SafeArrayArrInfo(InterpreterContext&, const ValueFields&, int32_t) { return 0; }

bool CreateComControl(Control& control, DWORD) { return ReportDialogError(control.Owner->Context, Error::DialogCreationFailed); }
void FreezeComControlEvents(const Control&, bool) {}
void SetComControlColors(const Control&) {}
Value ComControlAddEvent(InterpreterContext& context, Control&, Value&, int32_t) { return context.Fail(Error::FunctionNotDefined); }
Value ComControlRemoveEvent(InterpreterContext& context, Control&, Value&) { return context.Fail(Error::FunctionNotDefined); }
Value ComControlGetObject(InterpreterContext& context, Control&) { return context.Fail(Error::FunctionNotDefined); }
Value ComControlLoadPicture(InterpreterContext& context, Value&) { return context.Fail(Error::FunctionNotDefined); }

bool RunErrorDialog(InterpreterContext& context, bool) {
    return MessageBoxOrLog(context, context.Host.HostWindow, context.Errors.ErrorLineText, context.Errors.ErrorMessageText, MB_OKCANCEL) == IDOK;
}

int32_t DebugCountComObjects(const InterpreterContext&) { return 0; }
std::string DebugListComObjects(const InterpreterContext&, bool) { return {}; }
int32_t DebugCountObjectRefs(const InterpreterContext&, int32_t) { return 0; }
std::vector<std::string> LoadedExtenderFiles(InterpreterContext&) { return {}; }
bool ObserveLineStart(InterpreterContext&) { return true; }
void ObserveLineResult(InterpreterContext&, const Value&) {}
void ObserveKeywordLookup(InterpreterContext&) {}
void ObserveLastLine(InterpreterContext&) {}
void ObserveEndOfText(InterpreterContext&, bool) {}
void ObserveCall(InterpreterContext&, StatementClass, bool) {}
void ObserveErrorModeChange(InterpreterContext&) {}

}  // namespace zor
