/*
 * Reads, sets and drops variables of the current table by name. The setters build a Value first
 * and then move it into a slot that is found or declared, so a text that cannot be allocated
 * changes no variable. The readers return ANSI text and leave the variable's forms alone. Parsing
 * a line replaces one set of numbered parameters by another, and the last two functions lead from
 * an operand back to the record it was read from.
 */
#include "engine/variables.h"

#include "engine/array.h"
#include "engine/errors.h"
#include "engine/settings_store.h"
#include "engine/texts.h"

namespace zor {
namespace {

/// Moves `value` into the variable.
bool Store(InterpreterContext& context, std::string_view name, Value& value) {
    const Slot slot = context.Variables->Declare(VariableName(name));
    if (slot == kNoSlot) return context.Fail(Error::OutOfVariables);
    VariableRecord& variable = (*context.Variables)[slot];
    variable.IsGlobal = false;
    // Only the value fields are exchanged, so the variable keeps its name and slot while its old
    // value is freed.
    MoveValue(context, value, variable);
    return true;
}

std::optional<std::string> GetArrayElementText(InterpreterContext& context, const MyArray* array,
                                               std::string_view subscripts) {
    const ArrayElement* element = array ? ElementByText(*array, subscripts) : nullptr;
    if (!element) return std::nullopt;
    // An element without a value reads as an empty text; nothing is returned only if there is no
    // such element.
    return element->Has(kAnyValue) ? ValueText(context, *element) : "";
}

void DropParameters(InterpreterContext& context) {
    const VariableRecord* count = FindVariable(context, "param0");
    if (!count || !count->Has(kInteger)) return;

    // The table is walked, not the count: a script can have set that to anything.
    constexpr std::string_view kPrefix = "param";
    const int32_t oldCount = count->Integer;
    VariableTable& table = *context.Variables;
    for (Slot slot = 1; slot < table.SlotsUsed(); ++slot) {
        const std::string_view name = table[slot].Name;
        if (!name.starts_with(kPrefix)) continue;
        const int32_t number = TextToInt(name.substr(kPrefix.size()));
        // The number must be spelled exactly as this code writes it: with a count of 5, "param3"
        // is dropped, while "param03", "param7" and "param0" stay. Dropping moves no other record,
        // so the walk can go on.
        if (number >= 1 && number <= oldCount && name.substr(kPrefix.size()) == IntToText(number))
            table.Drop(context, slot);
    }
}

/// Takes the item at the start of `line` off it.
template <typename Char>
String<Char> TakeParameter(View<Char>& line) {
    String<Char> item;
    // Holds the quote character that is open, or 0. A quote may open in the middle of an item, one
    // of the other kind inside it is plain text, and one that is never closed takes the rest of
    // the line.
    Char quote = 0;
    while (!line.empty() && (quote || !IsBlank(line[0]))) {
        // Whole characters are taken, so a later byte of a multibyte character is not mistaken for
        // a quote or blank.
        size_t length = CharLength(line, 0);
        if (!quote && IsQuote(line[0])) {
            quote = line[0];
        } else if (line[0] != quote) {
            item += line.substr(0, length);
        } else if (line.size() > 1 && line[1] == quote) {
            // A doubled quote inside quotes stands for one: "a ""b"" c" gives a "b" c.
            item += quote;
            length = 2;
        } else {
            quote = 0;
        }
        line.remove_prefix(length);
    }
    return item;
}

}  // namespace

VariableRecord* FindVariable(const InterpreterContext& context, std::string_view name) {
    // Folds a long name just as Store does, so a variable set under such a name is found again.
    const Slot slot = context.Variables->Find(VariableName(name));
    return slot == kNoSlot ? nullptr : &(*context.Variables)[slot];
}

bool RequireValue(InterpreterContext& context, Slot slot, bool complain) {
    if (slot == kNoSlot) return context.Fail(Error::UndefinedVariable);
    const VariableRecord& variable = (*context.Variables)[slot];
    if (variable.Has(kAnyValue)) return true;

    // The details are left out while a structure is being skipped; the error itself is stored
    // either way.
    if (complain && context.Run.Structures.SkipBits() == 0) {
        WriteIniSetting("Error Reporting", "3052", variable.Name);
        AppendExtraErrorInfo(context, LoadText(Label::UninitializedName) + "\n\n    " + variable.Name);
    }
    return context.Fail(Error::UninitializedVariable);
}

std::optional<std::string> GetVariableText(InterpreterContext& context, std::string_view name) {
    constexpr size_t kLongestSubscripts = 40;
    context.ClearError();
    // The search starts at the second character, so a bracket at the very start counts as part of
    // the name.
    const size_t bracket = name.find('[', 1);
    const VariableRecord* variable = FindVariable(context, name.substr(0, bracket));
    if (!variable) return std::nullopt;
    // Subscripts after a variable that is no array are ignored: "x[2]" gives the text of x.
    if (!variable->Has(kArray)) return ValueText(context, *variable);
    if (bracket == npos) return "<array>";

    const std::string_view subscripts = name.substr(bracket + 1, kLongestSubscripts);
    // For "a[1,2]" this passes "1,2". If no closing bracket follows within the limit, the cut text
    // is passed as it is.
    return GetArrayElementText(context, variable->Array, subscripts.substr(0, subscripts.find(']')));
}

bool SetVariable(InterpreterContext& context, std::string_view name, int32_t integer) {
    Value value(context, integer);
    return Store(context, name, value);
}

bool SetVariable(InterpreterContext& context, std::string_view name, std::string_view text) {
    Value value(context);
    return value.SetText(text) && Store(context, name, value);
}

bool SetVariable(InterpreterContext& context, std::string_view name, std::wstring_view text) {
    Value value(context);
    return value.SetText(text) && Store(context, name, value);
}

bool DefineVariable(InterpreterContext& context, std::string_view name, const ValueFields& value) {
    // Setting a variable to the COM value it already holds must not clone the object, as a clone
    // has an enumeration and events of its own. The shared copy takes its reference before Store
    // frees the old one.
    const VariableRecord* old = value.Has(kComValue) ? FindVariable(context, name) : nullptr;
    Value copy(context);
    return copy.SetCopy(value, old && SameVariantData(*old, value) ? ComCopy::Share : ComCopy::Clone) &&
           Store(context, name, copy);
}

int32_t DoDropWild(InterpreterContext& context, Text<char> pattern) {
    // One character more than the longest name leaves room for the star. A longer pattern is cut,
    // and matches nothing unless the cut ends in a star.
    std::string_view prefix = pattern.substr(0, kMaxNameLength + 1);
    if (!prefix.ends_with('*')) return 0;
    prefix.remove_suffix(1);

    VariableTable& table = *context.Variables;
    int32_t dropped = 0;
    for (Slot slot = 1; slot < table.SlotsUsed(); ++slot) {
        // The pattern "*" leaves an empty prefix that fits even free slots, but Drop refuses those
        // and pinned variables, so neither is counted.
        if (StartsWithNoCase<char>(table[slot].Name, prefix) && table.Drop(context, slot)) ++dropped;
    }
    return dropped;
}

template <typename Char>
int32_t DoParseData(InterpreterContext& context, Text<Char> line) {
    DropParameters(context);
    // Gives the count its slot before the parameters can fill the table, so the final count only
    // has to find it.
    if (!SetVariable(context, "param0", 0)) return 0;

    int32_t count = 0;
    for (View<Char> rest = TrimLeft(line); !rest.empty(); rest = TrimLeft(rest)) {
        // TakeParameter shortens `rest`. The line: one "two three" sets param1 to one, param2 to
        // two three and param0 to 2. If a parameter cannot be stored, the count covers those
        // before it.
        if (!SetVariable(context, "param" + IntToText(count + 1), TakeParameter(rest))) break;
        ++count;
    }
    SetVariable(context, "param0", count);
    return count;
}
template int32_t DoParseData(InterpreterContext&, Text<char>);
template int32_t DoParseData(InterpreterContext&, Text<wchar_t>);

VariableTable* FindTable(const InterpreterContext& context, uint16_t id) {
    // The bound is tested first, so entries from OpenTables on are never read.
    return id < context.OpenTables ? context.VarFrames[id].get() : nullptr;
}

ValueFields* SourceOf(const InterpreterContext& context, const ValueRecord& value) {
    // An element operand carries no table id, so it must be recognised before the table lookup.
    if (value.SourceIndex == kElementSlot) return value.SourceElement;
    const VariableTable* table = FindTable(context, value.SourceTable);
    // The variable may have been dropped since the operand was read, so its slot is checked again.
    return table && table->IsOccupied(value.SourceIndex) ? &(*table)[value.SourceIndex] : nullptr;
}

}  // namespace zor
