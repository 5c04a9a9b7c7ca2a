#include "inputs.h"

#include "base/text.h"
#include "engine/keywords.h"

namespace fuzz {
namespace {

using namespace zor;

// The allow-list. Nothing here starts a program, sends input, loads or calls native code, creates an
// object, reaches another machine, shuts Windows down, waits or shows a window. A '*' ends a prefix.
constexpr std::string_view kSelfContained[] = {
    "abs",           "acos",
    "arrayize",      "arrayswapelements",
    "arrdimension",  "arrinfo",
    "arrinitialize", "asin",
    "atan",          "average",
    "binaryalloc",   "binaryand",
    "binarybufinfo", "binarychecksum",
    "binarycomp*",   "binaryconvert",
    "binarycopy",    "binaryeod*",
    "binaryfree",    "binaryhashrec",
    "binaryincr*",   "binaryindex*",
    "binaryoletype", "binaryor",
    "binarypeek*",   "binarypoke*",
    "binaryreplace", "binarysort",
    "binarystrcnt",  "binarytag*",
    "binaryuncomp",  "binaryxlate",
    "binaryxor",     "buttonnames",
    "ceiling",       "char2num",
    "chr*",          "cos*",
    "datacast",      "decimals",
    "dropwild",      "errorevent",
    "errormode",     "exp",
    "fabs",          "floor",
    "int",           "isfloat",
    "isint",         "isnumber",
    "itemcount*",    "itemextract*",
    "iteminsert",    "itemlocate",
    "itemremove",    "itemreplace",
    "itemsort*",     "lasterror",
    "log10",         "loge",
    "max",           "min",
    "num2char",      "objecttype",
    "parsedata",     "random",
    "sin*",          "sqrt",
    "str*",          "tan*",
    "timeadd",       "timediff*",
    "timejul*",      "timesubtract",
};

// These take names of files. Wine lets a path reach the real disk even without a drive for it, so they
// only ever get the texts of kFileTexts, never a mutated one.
constexpr std::string_view kOnFiles[] = {
    "arrayfile*",  "binaryread*", "dirattrget*",   "direxist",     "dirinfotoarray", "diritemize",      "dirsize",
    "exetypeinfo", "fileappend",  "fileattrget*",  "filebasename", "fileclose",      "filecompare",     "filecopy",
    "filedelete",  "fileexist",   "fileextension", "filefullname", "fileget*",       "fileinfotoarray", "fileitem*",
    "filelocate",  "filemapname", "filemove",      "filenamelong", "filenameshort",  "fileopen",        "filepath",
    "fileput*",    "fileread",    "filerename",    "fileroot",     "filesize*",      "filetime*",       "fileverinfo",
    "filewrite",   "fileymdhms",  "iconextract",   "iconinfo",     "shortcutinfo",
};

bool IsListed(std::span<const std::string_view> list, std::string_view name) {
    return std::ranges::any_of(list, [name](std::string_view entry) {
        return entry.ends_with('*') ? name.starts_with(entry.substr(0, entry.size() - 1)) : name == entry;
    });
}

constexpr const char* kIntegers[] = {"0",  "1",          "-1",         "2",           "3",           "4",
                                     "5",  "7",          "8",          "16",          "63",          "64",
                                     "65", "255",        "256",        "932",         "65001",       "65536",
                                     "-2", "2147483647", "2147483646", "-2147483648", "-2147483647", "1073741824"};
constexpr const char* kHandles[] = {"buffer", "buffer", "other", "emptyBuffer", "staleBuffer", "file", "staleFile"};
constexpr const char* kFloats[] = {"0.0", "-0.5", "1e300", "-1e300", "1e-300", "2147483645.6", "710.0", "1.0"};
constexpr const char* kTexts[] = {R"("")",
                                  R"(" ")",
                                  R"(",")",
                                  R"("a")",
                                  R"("ab")",
                                  R"("a,b,,c")",
                                  R"("*a?*")",
                                  R"('"x,""y",z"')",
                                  R"("0F3c")",
                                  R"("2000:02:29:23:59:59")",
                                  R"("9999:12:31")",
                                  R"("0:0:0:0:0:0")",
                                  R"("1:99999999999:1")",
                                  R"("-12.5e3")",
                                  R"("I4")",
                                  R"("ARRAY|VARIANT")",
                                  R"("BSTR")",
                                  "@TAB",
                                  "huge",
                                  "wide",
                                  "halfCharacter",
                                  "doubleByte",
                                  "tag"};
constexpr const char* kFileTexts[] = {R"("")",
                                      R"("a.txt")",
                                      R"("b")",
                                      R"("*.*")",
                                      R"("?.t*|b")",
                                      R"("sub")",
                                      R"("sub\*")",
                                      R"("input.bin")",
                                      R"("READ")",
                                      R"("WRITE")",
                                      R"("APPEND")",
                                      R"(",")",
                                      R"("2001:01:01:00:00:00")",
                                      "longName",
                                      "wide",
                                      "halfCharacter",
                                      "doubleByte"};
constexpr const char* kOthers[] = {"list", "grid", "emptyList", "unassigned"};

constexpr const char* kFragments[] = {"(",
                                      ")",
                                      "[",
                                      "]",
                                      ",",
                                      "\"",
                                      "'",
                                      "`",
                                      "%",
                                      "%a%",
                                      "*",
                                      "&",
                                      "=",
                                      "==",
                                      ":",
                                      ".",
                                      ";",
                                      "\n",
                                      " ",
                                      "\t",
                                      "{",
                                      "}",
                                      "|",
                                      "\\",
                                      "+",
                                      "-",
                                      "^",
                                      "!",
                                      "~",
                                      "\x1A",
                                      "\x81",
                                      "\v",
                                      " Then ",
                                      " To ",
                                      " By ",
                                      "Else",
                                      "Next",
                                      "EndIf",
                                      "Break",
                                      "Continue",
                                      "Return ",
                                      "GoSub ",
                                      "Execute ",
                                      "Drop(a)",
                                      "While 1",
                                      "ForEach a In ",
                                      "#EndFunction",
                                      "DEFAULT"};

}  // namespace

const char* const kPrelude = R"(ErrorMode(@OFF)
ChrSetCodePage(0)
huge = StrFill("ab, ", 20000)
longName = StrFill("n", 400)
wide = ChrHexToUnicode("61002C0000D8E9006100")
halfCharacter = "a" : Num2Char(129)
doubleByte = ChrHexToString("955C2C837C")
list = Arrayize("a,1,2.5,", ",")
grid = ArrDimension(2, 3)
ArrInitialize(grid, "x")
emptyList = ArrDimension(0)
unassigned = ArrDimension(3)
buffer = BinaryAlloc(64)
BinaryPokeStr(buffer, 0, "abc <a> def <bb> 0123456789 <")
other = BinaryAlloc(256)
BinaryEodSet(other, 256)
emptyBuffer = BinaryAlloc(0)
staleBuffer = BinaryAlloc(1)
BinaryFree(staleBuffer)
tag = BinaryTagFind(BinaryTagInit(buffer, "<", ">"))
FilePut("a.txt", "one,two" : @CRLF : "three")
FilePut("open.tmp", huge)
file = FileOpen("open.tmp", "READ")
staleFile = FileOpen("a.txt", "READ")
FileClose(staleFile)
)";

std::vector<std::string> AllowedBuiltins(bool withFiles) {
    std::vector<std::string> names;
    for (const KeywordRecord& keyword : BuiltinKeywords()) {
        if (IsListed(kSelfContained, keyword.Name) || (withFiles && IsListed(kOnFiles, keyword.Name)))
            names.emplace_back(keyword.Name);
    }
    return names;
}

Generator::Generator(const Corpus& corpus, uint32_t seed, uint32_t batch) : corpus_(corpus) {
    std::seed_seq sequence{seed, batch};
    random_.seed(sequence);
}

Input Generator::Next(Target kind) {
    switch (kind) {
        case Target::Script: return {kind, Mutated("scripts", false)};
        case Target::Arguments: return {kind, Call()};
        case Target::DataFile: return {kind, Mutated("files", true)};
        case Target::MenuFile: return {kind, Mutated("menus", false)};
        case Target::DialogControl: return {kind, Mutated("controls", false)};
        case Target::KeyText: return {kind, Mutated("keys", false)};
        case Target::DialogDefinition: return {kind, Mutated("dialogs", false)};
        default: return {kind, Mutated("tags", false)};
    }
}

std::string Generator::Mutated(const std::string& folder, bool binary) {
    const auto& seeds = corpus_.at(folder);
    std::string bytes = Pick(seeds);
    for (size_t count = 1 + Below(4); count > 0; --count) MutateOnce(bytes, Pick(seeds), binary);
    return bytes;
}

void Generator::MutateOnce(std::string& bytes, const std::string& other, bool binary) {
    constexpr uint32_t kWords[] = {0,      1,          0x7F,       0xFF,       0x7FFF,     0x8000,
                                   0xFFFF, 0x7FFFFFFF, 0x80000000, 0x80000010, 0xFFFFFFF0, 0xFFFFFFFF};
    size_t at = Below(bytes.size() + 1);
    if (binary && Below(8) > 0) {
        // The structure of a binary file is in the bytes that are not zero, and moving bytes would break all of it.
        at = std::min(bytes.find_first_not_of('\0', at), bytes.size()) & ~size_t{1};
        const uint32_t word = Below(2) ? Pick(kWords) : static_cast<uint32_t>(Below(bytes.size()));
        const size_t width = size_t{1} << Below(3);
        bytes.replace(at, width, reinterpret_cast<const char*>(&word), width);
        return;
    }

    const size_t lineStart = at ? bytes.rfind('\n', at - 1) + 1 : 0;
    const size_t otherLine = other.rfind('\n', Below(other.size())) + 1;
    switch (Below(9)) {
        case 0: bytes.erase(at, Below(12)); break;
        case 1: bytes.resize(at); break;
        case 2: bytes.replace(at, 1, 1, static_cast<char>(random_())); break;
        case 3: bytes.insert(at, Pick(kFragments)); break;
        case 4: bytes.insert(at, other.substr(Below(other.size()), Below(40))); break;
        case 5: bytes.insert(lineStart, other.substr(otherLine, other.find('\n', otherLine) - otherLine) + '\n'); break;
        case 6: bytes.erase(lineStart, bytes.find('\n', at) - lineStart); break;
        case 7:
            at = std::min(bytes.find_first_of("0123456789", at), bytes.size());
            bytes.replace(at, bytes.find_first_not_of("0123456789", at) - at, Pick(kIntegers));
            break;
        default:
            const std::string piece = Below(2) ? Pick(kFragments) : bytes.substr(at, 1 + Below(8));
            for (size_t count = Below(700); count > 0; --count) bytes.insert(at, piece);
    }
}

std::string Generator::Call() {
    static const std::vector<std::string> kNames = AllowedBuiltins(true);
    const std::string name = Pick(kNames);
    const KeywordRecord& function = *std::ranges::find(
        BuiltinKeywords(), name, [](const KeywordRecord& keyword) { return std::string_view(keyword.Name); });
    const bool variadic = RequiredArguments(function) == kVariadic;
    const size_t count = variadic ? Below(4) : RequiredArguments(function) + Below(OptionalArguments(function) + 1);
    const auto text = [&] { return IsListed(kOnFiles, name) ? Pick(kFileTexts) : Pick(kTexts); };

    std::string call = "result = " + name + '(';
    for (size_t index = 0; index < count; ++index) {
        const ArgTypeCode type = variadic || Below(20) == 0 ? ArgTypeCode::Any : ArgumentType(function, index);
        const char* const choices[] = {Pick(kIntegers), Pick(kHandles), Pick(kFloats), Pick(kOthers), text()};
        const bool wantsHandle = (name.starts_with("binary") || name.starts_with("file")) &&
                                 Below(index == 0 ? 1 : 5) == 0 && name != "binaryalloc";
        switch (type) {
            case ArgTypeCode::Integer: call += choices[wantsHandle]; break;
            case ArgTypeCode::Float: call += choices[2]; break;
            case ArgTypeCode::Array: call += choices[3]; break;
            case ArgTypeCode::Any: call += Pick(choices); break;
            default: call += choices[4];
        }
        if (index + 1 < count) call += ", ";
    }
    return call + ')';
}

}  // namespace fuzz
