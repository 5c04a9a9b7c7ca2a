#include "diagnostics/report.h"

#include <ranges>

#include "com/com_values.h"
#include "engine/functions.h"
#include "engine/traceback.h"
#include "files/script_files.h"
#include "native/binary_buffer.h"
#include "native/extenders.h"
#include "system/exchange/dde.h"

namespace zor {

namespace {

using Context = InterpreterContext;
using Entries = std::vector<std::string>;

struct Query {
    Context& Interpreter;
    int32_t Parameter;
    bool Labelled;
};

Entries VariableNames(const Query& query) {
    const VariableTable& table = *query.Interpreter.Variables;
    Entries names;
    for (size_t slot = 1; slot < table.SlotsUsed(); ++slot) {
        if (table.IsOccupied(slot)) names.emplace_back(table[slot].Name);
    }
    return names;
}

Entries KeywordEntries(const Query& query, std::span<const KeywordRecord> keywords) {
    const char gap = query.Labelled ? ' ' : '\xFF';
    Entries entries;
    for (const KeywordRecord& keyword : keywords) {
        entries.push_back(Format("%u%c%u%c%016llX%c%X%c%d%c", keyword.Token, gap, keyword.Kind, gap, keyword.Signature,
                                 gap, keyword.Value, gap, keyword.NameLength, gap)
                              .append(UpToTerminator(keyword.Name, sizeof keyword.Name)));
    }
    return entries;
}

Entries FunctionNames(const Query& query) {
    Entries names;
    for (const auto& function : query.Interpreter.Functions) names.emplace_back(function->Name());
    return names;
}

Entries Objects(const Query& query) {
    const std::string handles = DebugListComObjects(query.Interpreter, query.Labelled);
    return handles.empty() ? Entries{} : Entries{handles};
}

Entries Structures(const Query& query) {
    if (query.Interpreter.Run.Structures.Depth() == 0) return {};
    return {BuildStructureStackText(query.Interpreter, query.Labelled ? FrameFormat::Columns : FrameFormat::Plain,
                                    query.Labelled ? "\r\n" : "\n")};
}

// What is in use.

int64_t Variables(const Query& query) {
    return std::ssize(VariableNames(query));
}
int64_t Files(const Query& query) {
    return CountOpenScriptFiles(query.Interpreter);
}
int64_t Buffers(const Query& query) {
    const auto handles = std::views::iota(kFirstBinaryHandle, kFirstBinaryHandle + int32_t{kBinarySlots});
    return std::ranges::count_if(handles,
                                 [&](int32_t handle) { return FindBinarySlot(query.Interpreter, handle) != nullptr; });
}
int64_t Extenders(const Query& query) {
    return std::ssize(LoadedExtenderFiles(query.Interpreter));
}
int64_t ExtenderFunctions(const Query& query) {
    return std::ssize(query.Interpreter.ExtenderFunctions);
}
int64_t StructureDepth(const Query& query) {
    return query.Interpreter.Run.Structures.Depth();
}
int64_t Udfs(const Query& query) {
    return std::ssize(query.Interpreter.Functions);
}
int64_t Conversations(const Query& query) {
    return std::ranges::count_if(std::views::iota(1, kDdeChannels + 1), [&](int32_t channel) {
        return DdeConversationOf(query.Interpreter, channel) != nullptr;
    });
}

template <int64_t Total, auto Used>
int64_t Remaining(const Query& query) {
    return Total - Used(query);
}

struct CountItem {
    int32_t Number;
    const char* Label;
    int64_t (*Count)(const Query&);
    bool Usual = true;
};

constexpr int64_t kStructureSlots = 101;  // scripts have always been told of one more than they can use

constexpr CountItem kCounts[] = {
    {0, "Total memory allocated for strings, in bytes",
     [](const Query& query) -> int64_t { return query.Interpreter.Heap.Bytes().size(); }},
    {10, "Number of variables assigned", Variables},
    {11, "Number of variable slots available",
     [](const Query& query) -> int64_t { return query.Interpreter.Variables->Capacity() - 1 - Variables(query); }},
    {20, "Number of files open", Files},
    {21, "Number of file slots available", Remaining<kScriptFileSlots, Files>},
    {30, "Number of binary buffers open", Buffers},
    {31, "Number of binary buffer slots available", Remaining<kBinarySlots, Buffers>},
    {40, "Number of extenders loaded", Extenders},
    {41, "Number of extender slots available", Remaining<kMaxExtenders, Extenders>},
    {50, "Number of extender functions loaded", ExtenderFunctions},
    {51, "Number of extender function slots available", Remaining<kMaxExtenderFunctions, ExtenderFunctions>},
    {60, "Number of OLE objects open",
     [](const Query& query) -> int64_t { return DebugCountComObjects(query.Interpreter); }},
    {61, "Number of OLE object slots available", [](const Query&) -> int64_t { return -1; }, false},
    {63, "Reference count of specified OLE object",
     [](const Query& query) -> int64_t { return DebugCountObjectRefs(query.Interpreter, query.Parameter); }, false},
    {70, "Current structure depth", StructureDepth},
    {71, "Current structure slots remaining", Remaining<kStructureSlots, StructureDepth>},
    {80, "Current Call level depth", [](const Query& query) -> int64_t { return query.Interpreter.Run.CallDepth; }},
    {90, "Number of UDF's defined", Udfs},
    {91, "Number of UDF slots available", Remaining<kMaxUdfs, Udfs>},
    {110, "Number of DDE conversations open", Conversations},
    {111, "Number of DDE conversations available", Remaining<kDdeChannels, Conversations>},
};

struct ListItem {
    int32_t Number;
    const char* Label;
    Entries (*List)(const Query&);
};

constexpr ListItem kLists[] = {
    {12, "List of variables assigned", VariableNames},
    {42, "List of extenders loaded", [](const Query& query) { return LoadedExtenderFiles(query.Interpreter); }},
    {62, "List of OLE objects", Objects},
    {72, "List of structure stack info", Structures},
    {100, "List of ZOR function table entries",
     [](const Query& query) { return KeywordEntries(query, BuiltinKeywords()); }},
    {101, "List of parent application function table entries",
     [](const Query& query) { return KeywordEntries(query, query.Interpreter.Host.Keywords); }},
    {102, "List of loaded extender function table entries",
     [](const Query& query) { return KeywordEntries(query, query.Interpreter.ExtenderFunctions); }},
    {103, "List of UDF's", FunctionNames},
};

std::optional<std::string> ReportMemoryStats(const Query& query, int32_t item) {
    if (const auto* count = std::ranges::find(kCounts, item, &CountItem::Number); count != std::end(kCounts)) {
        const std::string number = IntToText(count->Count(query));
        return query.Labelled ? Format("%s: %s\r\n", count->Label, number.c_str()) : number;
    }
    const auto* list = std::ranges::find(kLists, item, &ListItem::Number);
    if (list == std::end(kLists)) return std::nullopt;

    std::string text;
    for (const std::string& entry : list->List(query)) text.append(entry).append(query.Labelled ? "\r\n" : "\t");
    if (query.Labelled) return Format("%s:\r\n%s", list->Label, text.empty() ? "" : "\r\n") + text;
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace

std::optional<std::string> PlainReportItem(InterpreterContext& context, int32_t item, int32_t parameter) {
    return ReportMemoryStats({context, parameter, false}, item);
}

std::optional<std::string> LabelledReportItem(InterpreterContext& context, int32_t item, int32_t parameter) {
    return ReportMemoryStats({context, parameter, true}, item);
}

std::string UsualReportText(InterpreterContext& context) {
    std::string text;
    for (const CountItem& item : kCounts) {
        if (item.Usual) text += *LabelledReportItem(context, item.Number, 0);
    }
    return text;
}

}  // namespace zor
