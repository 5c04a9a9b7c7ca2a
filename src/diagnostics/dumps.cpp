#include "diagnostics/dumps.h"

#include "base/file_io.h"
#include "diagnostics/report.h"
#include "diagnostics/trace.h"
#include "engine/settings_store.h"
#include "engine/traceback.h"
#include "native/extenders.h"
#include "native/services.h"

namespace zor {
namespace {

void WriteDump(const InterpreterContext& context, std::string_view opening, const std::string& body,
               std::string_view closing) {
    WriteTrace(context, std::string("\r\n").append(opening).append("\r\n").append(body).append(closing).append("\r\n"));
}

std::string WithStars(std::string_view closing) {
    return std::string(closing).append("\r\n\r\n").append(60, '*').append("\r\n");
}

std::string KeywordLines(std::span<const KeywordRecord> keywords) {
    std::string text;
    for (const KeywordRecord& keyword : keywords) {
        text += Format("%4u,  %u,  %016llX,  %8X,  %2d,  %s\r\n", keyword.Token, keyword.Kind, keyword.Signature,
                       keyword.Value, keyword.NameLength, keyword.Name);
    }
    return text;
}

std::string VariableText(InterpreterContext& context, const VariableRecord& variable) {
    constexpr size_t kLongestValue = 255;
    if (variable.Flags == 0) return "<undefined>";
    if (variable.Flags == kDeclared) return "<uninitialized>";
    if (variable.Has(kArray)) return "<array>";
    if (variable.Has(kInteger) && variable.Has(kBinaryHandle)) return IntToText(variable.Integer) + "  <binary buffer>";

    const Restore error(context.ErrorNumber, Error::None);
    const std::string text =
        ValueText(context, variable).value_or(variable.Has(kComValue) ? "<complex data type>" : "");
    return std::string(Cut<char>(text, kLongestValue));
}

std::string SettingsFileText(const InterpreterContext& context) try {
    const std::string path = GetSettingsDir() + '\\' + kSettingsFileName;
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());  // flushes the system's cache
    const OwnedHandle file = OpenForReading(path, context.Settings.ReadShareMode);
    return file ? ReadWholeFile(file.get()).value_or("<Error reading file>") : "<File not found>";
} catch (const std::bad_alloc&) {
    return "<Unable to allocate or lock memory>";
}

}  // namespace

void DumpFunctionTable(InterpreterContext& context) {
    std::string body = KeywordLines(BuiltinKeywords());
    if (!context.ExtenderFunctions.empty())
        body += "------------------ Extenders ------------------\r\n" + KeywordLines(context.ExtenderFunctions);
    WriteDump(context, "---------- Begin function table dump ----------", body,
              WithStars("----------- End function table dump -----------"));
}

void DumpVariableTable(InterpreterContext& context) {
    const VariableTable& table = *context.Variables;
    std::string body;
    for (size_t slot = 1; slot < table.SlotsUsed(); ++slot) {
        if (table.IsOccupied(slot))
            body += Format("%-13s  %s\r\n", table[slot].Name, VariableText(context, table[slot]).c_str());
    }
    WriteDump(context, "---------- Begin variable table dump ----------", body,
              WithStars("----------- End variable table dump -----------"));
}

void DumpStructureStack(InterpreterContext& context) {
    WriteDump(context, "---------- Begin structure stack dump ----------",
              BuildStructureStackText(context, FrameFormat::Columns, "\r\n") + "\r\n",
              "-------- End structure stack dump --------");
}

void DumpSettingsIni(InterpreterContext& context) {
    WriteDump(context, "---------- Begin BKRQUILL.INI dump ----------", SettingsFileText(context) + "\r\n",
              "----------- End BKRQUILL.INI dump -----------\r\n");
}

void DumpKeywordLookup(InterpreterContext& context) {
    const std::pair<const char*, int64_t> figures[] = {
        {"VARNAMESIZE:", kMaxNameLength},
        {"PARENTSTART:", Token::FirstHost - Token{}},
        {"UDFSTART:", Token::FirstUdf - Token{}},
        {"ADDONSTART:", Token::FirstExtender - Token{}},
        {"NKEYTOKENS:", Token::BuiltinCount - Token{}},
        {"lpBDS->nNextExtEntry:", context.ExtenderFunctions.size()},
        {"lpBDS->delim_type:", static_cast<int>(context.Tokens.Current.Number)},
    };
    // The index is built once and is constant from then on, so there is no other state to report.
    std::string body = "QuickLook structure is okay.\r\n";
    for (const auto& [name, figure] : figures) body += Format("%-22s%lld\r\n", name, figure);
    body += Format("%-22s%s \r\n", "lpBDS->prog:", context.Tokens.ParsePointer);
    WriteDump(context, "------- Begin keyword lookup debug dump -------", body,
              "-------- End keyword lookup debug dump --------");
}

void DumpInternalInfo(InterpreterContext& context, std::string_view item, int32_t parameter) {
    std::optional<std::string> body;
    if (item.empty()) {
        body = UsualReportText(context);
    } else if (IsIntegerText(item)) {
        body = LabelledReportItem(context, TextToInt(item), parameter);
    }
    WriteDump(context, "---------- Begin internal info dump -----------",
              body.value_or("Invalid param: " + std::string(item) + "\r\n"),
              "----------- End internal info dump ------------");
}

void TraceExtenderLoaded(InterpreterContext& context, const std::string& path) {
    constexpr size_t kLongestVersion = 99;
    if (!IsTracing(context)) return;
    const std::string version(Cut<char>(FileVersionText(context, path), kLongestVersion));
    WriteTrace(context, Format("\r\n----- Extender loaded: %s (file version: %s)\r\n", path.c_str(),
                               version.empty() ? "???" : version.c_str()));
}

}  // namespace zor
