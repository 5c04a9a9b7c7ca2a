// What the engine needs from the folders above it. Each function is defined by the folder named.
#pragma once

#include "engine/value.h"

namespace zor {

struct Call;

// interaction

/// Shows a box of the engine's own. In log mode it is logged instead, and the answer is IDCANCEL.
int MessageBoxOrLog(InterpreterContext& context, HWND owner, Text<char> text, Text<char> caption, UINT style);
/// The "SystemHand" event sound, if sounds are on and log mode is off.
void PlayErrorSound(InterpreterContext& context);

// files

bool ChangeDir(InterpreterContext& context, Text<char> path);

// native

using FiveTexts = std::array<const char*, 5>;
constexpr FiveTexts kNoTexts{"", "", "", "", ""};

/// Calls the host or an extender with five texts. True when the script may go on.
bool CallExtenderFunction(InterpreterContext& context, Token token, Value& result, const FiveTexts& texts);
/// The same with the arguments of a call in a script.
void CallExtenderFunction(Call& call);

// com: values. These touch only the variant area and, for an object, the integer beside it.

/// Gives `target`, which holds nothing, a COM value of its own. An object is cloned.
bool CopyVariantValue(InterpreterContext& context, const ValueFields& source, ValueFields& target);
/// The same for an operand: an object or an array stays the same one, with one more holder.
bool ShareVariantValue(InterpreterContext& context, const ValueFields& source, ValueFields& target);
/// Releases the COM value. The pending error number stays as it is.
void ClearVariant(InterpreterContext& context, ValueFields& value);

// com: conversions

/// Adds an integer, float or text form to a COM value; kArray replaces it by a script array.
bool ConvertVariantValue(InterpreterContext& context, ValueFlags form, ValueFields& value);
bool VariantValueForCompare(InterpreterContext& context, ValueFields& value);
bool ArgToComValue(InterpreterContext& context, Value& value);
bool IsVariantString(const ValueFields& value);
bool VariantNeedsFloat(const ValueFields& value);
std::string VariantTypeText(const ValueFields& value);

// com: syntax

/// Evaluates the member access that is the current token, and leaves its last token current.
void DoOleObjectCall(InterpreterContext& context, Value& result);
/// Reads an element of the COM array in a variable. The current token is '[' before and ']' after.
void ReadSafeArrayElement(InterpreterContext& context, VariableTable& table, Slot slot, Value& result);
/// Carries out `[subscripts] = value`, which stands at the parse pointer, on the COM array in a variable.
void WriteSafeArrayElement(InterpreterContext& context, VariableTable& table, Slot slot, Value& result);
int32_t SafeArrayArrInfo(InterpreterContext& context, const ValueFields& value, int32_t request);

/// Gives the next element of a collection; false at the end or on an error. `walk` is the loop's own position:
/// empty at first, and begun again when the collection is another. Letting go of it ends the enumeration.
bool ForEachComFetch(InterpreterContext& context, const Value& collection, std::shared_ptr<CollectionWalk>& walk,
                     Value& element);

// dialogs

/// Shows ErrorMessageText and ErrorLineText. True when the user chose to continue.
bool RunErrorDialog(InterpreterContext& context, bool mayContinue);

// diagnostics: the trace and the debugger. The engine calls these only while IsObserved, and ObserveLineResult
// also after a line that began so.

inline bool IsObserved(const InterpreterContext& context) {
    return context.Scope.Trace != TraceMode::Off || context.Scope.DebugMode != 0;
}

/// Before CurrentLine runs. False when the user ends the script in the debugger.
bool ObserveLineStart(InterpreterContext& context);
/// After its statement has run and any error has been routed. `ended` when the line ended the script, the called
/// file or the function, by a Return too.
void ObserveLineResult(InterpreterContext& context, const Value& value, bool ended);
/// After the text of a script, a called file or a function ran out.
void ObserveEndOfText(InterpreterContext& context, bool structureLeftOpen);
/// In the caller's scope, before and after a UdfCall or a Call. CurrentUdf or CurrentScriptFile names the callee.
void ObserveCall(InterpreterContext& context, StatementClass kind);
/// The return tells the error of the callee's last line: LastErrorNumber and UserErrorText still hold it, and
/// `carried` is what CarriedError held then, before the call's carrier code took its place.
void ObserveReturn(InterpreterContext& context, StatementClass kind, int32_t carried);
void ObserveErrorModeChange(InterpreterContext& context);
/// Before the tokenizer looks for a keyword at the parse pointer. Called while ObserveLookups is set.
void ObserveKeywordLookup(InterpreterContext& context);

}  // namespace zor
