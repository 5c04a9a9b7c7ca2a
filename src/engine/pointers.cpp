#include "engine/pointers.h"

#include "engine/evaluator.h"
#include "engine/variables.h"

namespace zor {
namespace {

constexpr size_t kIdDigits = 4;
constexpr size_t kNamePosition = 37;

/// All of a pointer but the variable's name.
std::string PointerHead(const VariableTable& table) {
    return std::string(kPointerPrefix) +
           Format("%04X%08X%08X%08X", table.Id, HandleToInt(table.Handle), table.Serial, table.Tick);
}

}  // namespace

std::string MakePointerText(const VariableTable& table, Slot slot) {
    return PointerHead(table) + table[slot].Name;
}

std::optional<PointerTarget> ParseVarPointer(InterpreterContext& context, std::string_view text) {
    if (!text.starts_with(kPointerPrefix) || text.size() <= kNamePosition ||
        text.size() > kNamePosition + kMaxNameLength) {
        context.Fail(Error::NotAPointer);
        return std::nullopt;
    }

    size_t position = kPointerPrefix.size();
    const auto field = [&](size_t digits) {
        return TextToIntRadix(text.substr(std::exchange(position, position + digits), digits), 16);
    };
    VariableTable* table = FindTable(context, static_cast<uint16_t>(field(kIdDigits).value_or(kNoTable)));
    if (!table || field(8) != static_cast<uint32_t>(HandleToInt(table->Handle)) || field(8) != table->Serial ||
        field(8) != table->Tick) {
        context.Fail(Error::InvalidPointer);
        return std::nullopt;
    }
    return PointerTarget{table, VariableName::FromScript(text.substr(kNamePosition))};
}

std::optional<PointerTarget> PointerIn(InterpreterContext& context, const ValueFields& value) {
    if (value.Has(kAnsiText)) return ParseVarPointer(context, TextOf<char>(context, value));
    return ParseVarPointer(context, ToAnsi(TextOf<wchar_t>(context, value), context.Settings.ContextCodePage));
}

bool IsPointerToArray(InterpreterContext& context, std::string_view text) {
    const Restore error(context.ErrorNumber);
    const auto target = ParseVarPointer(context, text);
    return target && target->Find() != kNoSlot && (*target->Table)[target->Find()].Has(kArray);
}

bool TakeAddress(InterpreterContext& context, Value& operand) {
    const VariableTable& table = *context.Variables;
    if (operand.SourceTable != table.Id || !table.IsOccupied(operand.SourceIndex))
        return context.Fail(Error::BadAddressOf);
    return operand.SetText(MakePointerText(table, operand.SourceIndex));
}

bool FollowPointer(InterpreterContext& context, Value& operand) {
    const auto target = PointerIn(context, operand);
    if (!target) return false;
    VariableTable& table = *target->Table;
    const Slot slot = target->Find();

    if (!context.Tokens.Is(Token::OpenBracket)) {
        if (slot == kNoSlot || !table[slot].Has(kAnyValue)) return context.Fail(Error::UninitializedViaPointer);
        return operand.Load(table, slot);
    }
    if (slot == kNoSlot) return context.Fail(Error::NotAPointer);
    if (!table[slot].Has(kArray) && !table[slot].HasComArray()) return true;
    return ReadElement(context, table, slot, operand) && NextToken(context);
}

}  // namespace zor
