#include "engine/function_definition.h"

namespace zor {
namespace {

/// Takes a name, and the blanks around it, off the text. Empty when there is none or it is too long.
std::string_view TakeName(std::string_view& text, std::string_view delimiters) {
    text = TrimLeft(text);
    const std::string_view name = text.substr(0, text.find_first_of(delimiters));
    text = TrimLeft(text.substr(name.size()));
    return name.size() <= kMaxNameLength ? name : "";
}

bool Take(std::string_view& text, char c) {
    if (!text.starts_with(c)) return false;
    text = TrimLeft(text.substr(1));
    return true;
}

bool ParseParameters(std::string_view text, UdfRecord& function) {
    if (!Take(text, '(')) return false;
    if (!text.starts_with(')')) {
        do {
            const std::string_view name = TakeName(text, " \t,)");
            if (name.empty() || function.Parameters.size() == kMaxArguments) return false;
            function.ParameterNames.emplace_back(name);
            function.Parameters.push_back(VariableName::FromScript(name));
        } while (Take(text, ','));
    }
    return Take(text, ')') && (text.empty() || text[0] == ';');
}

bool ParseUdfHeader(const InterpreterContext& context, std::string_view text, OpenDefinition& definition) {
    const std::string name = LowerCased(TakeName(text, " \t("));
    if (name.empty()) return false;
    definition.IsRepeat = FindUdf(context, name).has_value();
    if (definition.IsRepeat) return true;

    UdfRecord& function = definition.Function;
    if (!ParseParameters(text, function)) return false;
    KeywordRecord& keyword = function.Keyword;
    keyword.Kind = kFunction;
    keyword.Signature = UINT64_MAX;  // no argument is converted
    keyword.Value = static_cast<uint32_t>(function.Parameters.size());
    keyword.NameLength = static_cast<uint16_t>(name.copy(keyword.Name, kMaxNameLength));
    return true;
}

}  // namespace

MessageId BeginDefinition(const InterpreterContext& context, std::unique_ptr<OpenDefinition>& open, Directive directive,
                          std::string_view line, int32_t bodyStart) {
    const bool isSubroutine = directive == Directive::DefineSubroutine;
    if (open) return isSubroutine ? Error::NestedSubroutine : Error::NestedFunction;
    if (context.Functions.size() >= kMaxUdfs) return Error::TooManyFunctions;

    open = std::make_unique<OpenDefinition>();
    open->BodyStart = bodyStart;
    open->Function.IsSubroutine = isSubroutine;
    open->Function.File = context.Run.CurrentScriptFile;
    if (ParseUdfHeader(context, line.substr(SpellingOf(directive).size()), *open)) return Error::None;
    return isSubroutine ? Error::SubroutineSyntax : Error::FunctionSyntax;
}

MessageId EndDefinition(InterpreterContext& context, std::unique_ptr<OpenDefinition>& open, Directive directive,
                        const ScriptBuffer& buffer, int32_t bodyEnd) {
    if (!open)
        return directive == Directive::EndSubroutine ? Error::EndSubroutineWithoutDefine
                                                     : Error::EndFunctionWithoutDefine;
    const auto definition = std::move(open);
    if (definition->IsRepeat) return Error::None;

    try {
        const auto index = static_cast<uint16_t>(context.Functions.size());
        const auto function = std::make_shared<UdfRecord>(std::move(definition->Function));
        function->Keyword.Token = static_cast<uint32_t>(Token::FirstUdf + index);
        function->Body = std::make_unique<ScriptBuffer>(buffer, definition->BodyStart, bodyEnd);
        context.Functions.push_back(function);
        context.FunctionIndex.emplace(function->Name(), index);
    } catch (const std::bad_alloc&) {
        return Error::FunctionRecordMemory;
    }
    ++context.KeywordGeneration;
    return Error::None;
}

}  // namespace zor
