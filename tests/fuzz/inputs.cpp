// The fuzzer's inputs.
//
// The calls of the Arguments and Edges targets reach every built-in function of the keyword table and every
// IntControl request, but for these, which cannot run in the fuzzer's prefix:
//   - ending the session, or logging on as another user: EndSession, RunWithLogon, IntControl 66 to 69;
//   - starting programs by name, or opening documents with their program: the Run family, ShellExecute, Print
//     and WinHelp;
//   - loading or calling native code that a name or a number chooses: AddExtender, DllCall, DllCallCdecl,
//     DllLoad, DllFree, and IntControl 32, which reads and writes memory at an address;
//   - IntControl 58, which sets the clock: under Wine, that is the machine's own.
// The first argument of IntControl is always one of its requests, and a built-in that reads its own arguments
// gets up to three. The functions that take a variable's name, such as Drop and VarType, and commands such as
// Execute, are met only in mutated scripts.
// A mutated script can spell any text, so the Script and DialogDefinition targets switch on only the built-ins
// of kSelfContained, which touch nothing outside the interpreter. Message boxes, the About box and the system's
// dialogs wait for a user in log mode too; the fuzzer's watchdog closes them, so those built-ins run as well.
//
// Every text that a generated call hands over is made of fixed pieces: repeated letters, backslashes, the
// work folder C:\fuzz\work, the files of drives F: and G: and the prelude's variables, never of mutated bytes. Wine
// lets a path reach the real disk even without a drive, and the prefix shares the files of its system folders with
// other prefixes, so no such text may name a place outside the work folder or drives F: and G:, or in C:\windows.
// Drive F: is a small volume of the fuzzer's own with only a few KB free, on which the writers fail for want of room;
// its root folder and the text, INI and binary files on it are named now and then. Drive G: is a read-only medium of
// its own whose one file fails to read past its start. The profile built-ins look for a bare file name in the Windows
// folder, so they get short names with ".\" in front; a name on drive F: or G:, and a
// name longer than any folder can hold, go as they are. IniWrite and IniDelete write the prefix's own win.ini,
// and InstallFile puts a shared file in the system folder by itself: a new file there is the prefix's own, and no
// generated name is that of a file which the prefix shares.
#include "inputs.h"

#include <span>

#include "base/text.h"
#include "engine/int_control.h"
#include "engine/keywords.h"

namespace fuzz {
namespace {

using namespace zor;

// What a mutated script may call. Nothing here starts a program, sends input, loads or calls native code,
// creates an object, reaches another machine, shuts Windows down, waits or shows a window. A '*' ends a prefix.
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

// What no generated call reaches, for the reasons above.
constexpr std::string_view kStayOut[] = {
    "endsession",  "runwithlogon", "run",     "runenviron",   "runhide",     "runhidewait",  "runicon",
    "runiconwait", "runshell",     "runwait", "runzoom",      "runzoomwait", "shellexecute", "print",
    "winhelp",     "addextender",  "dllcall", "dllcallcdecl", "dllload",     "dllfree",
};
constexpr int32_t kStayOutRequests[] = {32, 58, 66, 67, 68, 69};

/// The built-ins that look for a file with a bare name in the Windows folder.
bool IsProfileBuiltin(std::string_view name) {
    return name.starts_with("ini") && name.ends_with("pvt");
}

/// Whether the built-in's first integer is a handle of a buffer, a file or a registry key.
bool TakesHandle(std::string_view name) {
    return name.starts_with("reg") || (name.starts_with("binary") && name != "binaryalloc") || name.starts_with("file");
}

/// The prelude's live handle of that kind.
const char* LiveHandle(std::string_view name) {
    return name.starts_with("reg") ? "regKey" : name.starts_with("file") ? "file" : "buffer";
}

bool IsListed(std::span<const std::string_view> list, std::string_view name) {
    return std::ranges::any_of(list, [name](std::string_view entry) {
        return entry.ends_with('*') ? name.starts_with(entry.substr(0, entry.size() - 1)) : name == entry;
    });
}

/// The IntControl requests that the generated calls make.
const std::vector<int32_t>& RunnableRequests() {
    static const std::vector<int32_t> kRequests = [] {
        constexpr int32_t kLastRequest = 999;
        std::vector<int32_t> requests;
        for (int32_t request = 0; request <= kLastRequest; ++request) {
            if (FindIntControlRequest(request) &&
                std::ranges::find(kStayOutRequests, request) == std::end(kStayOutRequests))
                requests.push_back(request);
        }
        return requests;
    }();
    return kRequests;
}

constexpr const char* kIntegers[] = {"0",  "1",          "-1",         "2",           "3",           "4",
                                     "5",  "7",          "8",          "16",          "63",          "64",
                                     "65", "255",        "256",        "932",         "65001",       "65536",
                                     "-2", "2147483647", "2147483646", "-2147483648", "-2147483647", "1073741824"};
constexpr const char* kHandles[] = {"buffer", "buffer", "other", "emptyBuffer", "staleBuffer", "file", "staleFile"};
constexpr const char* kKeys[] = {"regKey", "staleKey", "@REGCLASSES", "@REGCURRENT"};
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
                                      "doubleByte",
                                      R"("F:\")",
                                      R"("F:\keep.txt")",
                                      R"("F:\keep.ini")",
                                      R"("F:\keep.bin")",
                                      R"("G:\cut.txt")"};
// The last of these name the full volume's root folder and the files that scripts/lib/fuzzing.py puts on it, and the
// file on the medium that fails to read past its start.
constexpr size_t kVolumeTexts = 5;

std::span<const char* const> VolumeTexts() {
    return std::span(kFileTexts).last(kVolumeTexts);
}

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

// A missing window is not looked for again, nor does a pause follow a window's wait or an action on it: the
// calls reach the same system functions, many times sooner.
const char* const kPrelude = R"(ErrorMode(@OFF)
IntControl(46, 0, 0, 0, 0)
IntControl(70, 0, 0, 0, 0)
IntControl(70, 0, 1, 0, 0)
ChrSetCodePage(0)
huge = StrFill("ab, ", 20000)
longName = StrFill("n", 400)
wide = ChrHexToUnicode("61002C0000D8E9006100")
wideLetter = ChrHexToUnicode("2D4E")
halfCharacter = "a" : Num2Char(129)
doubleByte = ChrHexToString("955C2C837C")
doubleByteLetter = ChrHexToString("955C")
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
FilePut("a.ini", "[s]" : @CRLF : "k=v" : @CRLF)
FilePut("open.tmp", huge)
file = FileOpen("open.tmp", "READ")
staleFile = FileOpen("a.txt", "READ")
FileClose(staleFile)
regKey = RegCreateKey(@REGCURRENT, "Software\ZorFuzz")
staleKey = RegOpenKey(@REGCURRENT, "Software\ZorFuzz")
RegCloseKey(staleKey)
)";

bool IsBuiltinFunction(const KeywordRecord& keyword) {
    return (keyword.Kind & ~kUnavailable) == kFunction && IsAlpha(keyword.Name[0]);
}

std::vector<std::string> SelfContainedBuiltins() {
    std::vector<std::string> names;
    for (const KeywordRecord& keyword : BuiltinKeywords()) {
        if (IsListed(kSelfContained, keyword.Name)) names.emplace_back(keyword.Name);
    }
    return names;
}

std::vector<std::string> ReachableBuiltins() {
    std::vector<std::string> names;
    for (const KeywordRecord& keyword : BuiltinKeywords()) {
        if (IsBuiltinFunction(keyword) && !IsListed(kStayOut, keyword.Name)) names.emplace_back(keyword.Name);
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

std::string Generator::Handle(std::string_view name) {
    if (!TakesHandle(name)) return Pick(kIntegers);
    return name.starts_with("reg") ? Pick(kKeys) : Pick(kHandles);
}

std::string Generator::Call() {
    static const std::vector<std::string> kNames = ReachableBuiltins();
    const std::string name = Pick(kNames);
    const KeywordRecord& function = *std::ranges::find(
        BuiltinKeywords(), name, [](const KeywordRecord& keyword) { return std::string_view(keyword.Name); });
    const bool variadic = RequiredArguments(function) == kVariadic;
    const size_t count = variadic ? Below(4) : RequiredArguments(function) + Below(OptionalArguments(function) + 1);
    const auto text = [&] {
        const std::string chosen = Below(2) ? Pick(kFileTexts) : Pick(kTexts);
        const bool onVolume = std::ranges::find(VolumeTexts(), chosen) != VolumeTexts().end();
        return IsProfileBuiltin(name) && !onVolume ? "'.\\' : " + chosen : chosen;
    };

    const auto argument = [&](size_t index) -> std::string {
        if (name == "intcontrol" && index == 0) return Format("%d", Pick(RunnableRequests()));
        const ArgTypeCode type = variadic || Below(20) == 0 ? ArgTypeCode::Any : ArgumentType(function, index);
        const std::string choices[] = {Pick(kIntegers), Below(index == 0 ? 1 : 5) == 0 ? Handle(name) : Pick(kIntegers),
                                       Pick(kFloats), Pick(kOthers), text()};
        switch (type) {
            case ArgTypeCode::Integer: return choices[1];
            case ArgTypeCode::Float: return choices[2];
            case ArgTypeCode::Array: return choices[3];
            case ArgTypeCode::Any: return Pick(choices);
            default: return choices[4];
        }
    };

    std::string call = "result = " + name + '(';
    for (size_t index = 0; index < count; ++index) call += (index > 0 ? ", " : "") + argument(index);
    return call + ')';
}

namespace {

// The edges: for each type of argument, the values at which system functions are known to break. Texts come
// at the lengths that matter to Windows (a path, a path in UTF-16 bytes, a counted UTF-16 string, a 16-bit
// length), each plain and with backslashes, in ANSI and in UTF-16, and some in the work folder. Under code page
// 932 a double-byte letter fills an ANSI text to the same lengths in characters, twice as many bytes, which the
// system counts as UTF-16 units once it has converted them. Its trail byte is a backslash's, so that under other
// code pages the same text is a path of backslashes.
std::vector<std::string> TextEdges() {
    std::vector<int> lengths{259, 260, 261, 262};
    for (int length = 520; length <= 540; ++length) lengths.push_back(length);
    lengths.insert(lengths.end(), {1024, 2048, 2049, 2050, 32767, 32768, 32769, 65535, 65536, 65537, 70000});
    std::vector<std::string> edges{R"("")"};
    for (const char* piece : {"'x'", "'a\\'", "wideLetter", "wideLetter : '\\'"}) {
        for (int length : lengths) edges.push_back(Format("StrFill(%s, %d)", piece, length));
    }
    constexpr int kWorkFolder = 13;  // C:\fuzz\work\ .
    for (int length : {259, 260, 262, 530, 540, 2049, 32768, 65537})
        edges.push_back(Format("'C:\\fuzz\\work\\' : StrFill('n', %d)", length - kWorkFolder));
    for (int length : {261, 32769}) edges.push_back(Format("StrFill(wide, %d)", length));
    for (int length : {259, 260, 262, 2049, 2050, 16384, 32766, 32767, 32768, 65536})
        edges.push_back(Format("StrFill(doubleByteLetter, %d)", length));
    for (int length : {259, 260, 32766, 32767})
        edges.push_back(Format("'C:\\fuzz\\work\\' : StrFill(doubleByteLetter, %d)", length - kWorkFolder));
    return edges;
}

// 2^32 - 1 is -1 as a script's integer, so it also comes as a float and as a text.
constexpr const char* kIntegerEdges[] = {"-1", "0", "2147483647", "(-2147483647 - 1)", "4294967295.0", "'4294967295'"};
constexpr const char* kFloatEdges[] = {"-1.0", "0.0", "2147483647.0", "-2147483648.0", "4294967295.0", "1e300"};
constexpr const char* kArrayEdges[] = {"list", "grid", "emptyList", "unassigned"};

const std::vector<std::string>& EdgesOf(ArgTypeCode type) {
    using List = std::vector<std::string>;
    static const List kTexts = TextEdges(), kIntegers(std::begin(kIntegerEdges), std::end(kIntegerEdges)),
                      kFloats(std::begin(kFloatEdges), std::end(kFloatEdges)),
                      kArrays(std::begin(kArrayEdges), std::end(kArrayEdges));
    static const List kAny = [] {
        List any = kTexts;
        any.insert(any.end(), kIntegers.begin(), kIntegers.end());
        return any;
    }();
    switch (type) {
        case ArgTypeCode::Integer: return kIntegers;
        case ArgTypeCode::Float: return kFloats;
        case ArgTypeCode::Array: return kArrays;
        case ArgTypeCode::Any:
        case ArgTypeCode::Com: return kAny;
        default: return kTexts;
    }
}

/// A built-in, or one request of IntControl.
struct Callee {
    const KeywordRecord* Function;
    int32_t Request;  // or -1

    std::string_view Name() const { return Function->Name; }
    size_t Arguments() const {
        if (Request >= 0) return RequiredArguments(*Function) - 1;
        if (RequiredArguments(*Function) == kVariadic) return 3;
        return RequiredArguments(*Function) + OptionalArguments(*Function);
    }
    ArgTypeCode Type(size_t index) const {
        // IntControl reads each parameter as a text and as a number.
        if (Request >= 0 || RequiredArguments(*Function) == kVariadic) return ArgTypeCode::Any;
        return ArgumentType(*Function, index);
    }
    std::string Head() const {
        return "result = " + std::string(Function->Name) + (Request >= 0 ? Format("(%d, ", Request) : "(");
    }
};

std::vector<Callee> Callees() {
    std::vector<Callee> callees;
    for (const std::string& name : ReachableBuiltins()) {
        const KeywordRecord& function = *std::ranges::find(
            BuiltinKeywords(), name, [](const KeywordRecord& keyword) { return std::string_view(keyword.Name); });
        if (name != "intcontrol") {
            callees.push_back({&function, -1});
            continue;
        }
        for (int32_t request : RunnableRequests()) callees.push_back({&function, request});
    }
    return callees;
}

/// One batch of the rota: every edge of one argument of one callee, the others blank or plain.
struct Slot {
    size_t Callee, Argument;
    Others Rest;
};

const std::vector<Callee>& RotaCallees() {
    static const std::vector<Callee> kCallees = Callees();
    return kCallees;
}

/// Whether an argument other than `edged` takes a text, which can name a file on the full volume.
bool TakesOtherText(const Callee& callee, size_t edged) {
    for (size_t index = 0; index < callee.Arguments(); ++index) {
        const ArgTypeCode type = callee.Type(index);
        if (index != edged && type != ArgTypeCode::Integer && type != ArgTypeCode::Float && type != ArgTypeCode::Array)
            return true;
    }
    return false;
}

bool TakesTwoTexts(const Callee& callee) {
    size_t texts = 0;
    for (size_t index = 0; index < callee.Arguments(); ++index) {
        const ArgTypeCode type = callee.Type(index);
        texts += type != ArgTypeCode::Integer && type != ArgTypeCode::Float && type != ArgTypeCode::Array;
    }
    return texts >= 2;
}

std::vector<Slot> Slots(const std::vector<Callee>& callees) {
    std::vector<Slot> slots;
    for (size_t callee = 0; callee < callees.size(); ++callee) {
        for (size_t argument = 0; argument < std::max<size_t>(1, callees[callee].Arguments()); ++argument) {
            for (Others rest : {Others::Blank, Others::Plain}) slots.push_back({callee, argument, rest});
            if (TakesOtherText(callees[callee], argument)) slots.push_back({callee, argument, Others::OnFullVolume});
            if (TakesTwoTexts(callees[callee])) slots.push_back({callee, argument, Others::AcrossDrives});
        }
    }
    return slots;
}

const std::vector<Slot>& RotaSlots() {
    static const std::vector<Slot> kSlots = Slots(RotaCallees());
    return kSlots;
}

}  // namespace

std::string Generator::Edge(ArgTypeCode type) {
    return Pick(EdgesOf(type));
}

std::string Generator::Other(std::string_view name, size_t index, ArgTypeCode type, Others rest) {
    const bool mixed = rest == Others::Mixed;
    if (mixed) {
        if (Below(3) == 0) return Edge(type);
        rest = Below(2) ? Others::Blank : Others::Plain;
    }
    const bool blank = rest == Others::Blank;
    switch (type) {
        case ArgTypeCode::Integer: return blank ? "0" : index == 0 && TakesHandle(name) ? LiveHandle(name) : "1";
        case ArgTypeCode::Float: return blank ? "0.0" : "1.0";
        case ArgTypeCode::Array: return blank ? "emptyList" : "list";
        // A profile built-in takes its file last: each of its texts names an INI file, so that the file opens.
        // Elsewhere sources tend to come before targets, and files before folders. Mixed, a text now and then
        // names a place on the full volume instead.
        default:
            if (blank) return R"("")";
            // The text file of the volume is replaced beside itself, the binary one has a second name.
            if (rest == Others::AcrossDrives) {
                if (index == 0) return R"(".\a.txt")";
                return index == 1 ? R"("F:\keep.txt")" : R"("F:\keep.bin")";
            }
            if (rest == Others::OnFullVolume) {
                if (IsProfileBuiltin(name)) return R"("F:\keep.ini")";
                return index == 0 ? R"("F:\keep.txt")" : R"("F:\")";
            }
            if (mixed && Below(4) == 0) return Pick(VolumeTexts());
            if (IsProfileBuiltin(name)) return R"(".\a.ini")";
            return index == 0 ? R"(".\a.txt")" : R"(".\sub")";
    }
}

Plan PlanBatch(uint32_t batch) {
    using enum Target;
    constexpr Target kTargets[] = {Script,    Arguments, DataFile,  Script,          Arguments,
                                   MenuFile,  Script,    Arguments, DialogControl,   Script,
                                   Arguments, KeyText,   Tag,       DialogDefinition};
    const uint64_t round = RotaSlots().size(), first = std::size(kTargets);
    // Workers start their rounds a quarter of a round apart, so that together they meet each slot sooner.
    const uint64_t worker = batch / kBatchesPerWorker, local = batch % kBatchesPerWorker, start = worker * round / 4;
    if (local < first) return {kTargets[local], false, 0, false};
    if (local < first + round) return {Edges, false, (local - first + start) % round, true};
    const uint64_t later = local - first - round, group = later / 4;
    switch (later % 4) {
        case 0: return {kTargets[group % std::size(kTargets)], false, 0, false};
        case 1: return {Edges, true, 0, false};
        default: return {Edges, false, (group * 2 + later % 4 - 2 + start) % round, false};
    }
}

std::vector<std::string> Generator::EdgeCalls(const Plan& plan) {
    const std::vector<Callee>& callees = RotaCallees();
    const auto call = [&](const Callee& callee, size_t edged, const std::string& edge, Others rest) {
        std::string text = callee.Head();
        for (size_t index = 0; index < callee.Arguments(); ++index) {
            if (index > 0) text += ", ";
            text += index == edged ? edge : Other(callee.Name(), index, callee.Type(index), rest);
        }
        return text + ')';
    };

    // Many calls in one process, so that damage that one call leaves can bring a later one down.
    constexpr uint32_t kMixedCalls = 60;
    std::vector<std::string> calls;
    if (plan.Mixed) {
        for (uint32_t count = 0; count < kMixedCalls; ++count) {
            const Callee& callee = Pick(callees);
            const size_t edged = Below(std::max<size_t>(1, callee.Arguments()));
            calls.push_back(call(callee, edged, Edge(callee.Type(edged)), Others::Mixed));
        }
        return calls;
    }

    // A stride that has no factor in common with the number of slots visits each once a round, and takes the
    // built-ins out of their order, so that a short run meets many of them.
    constexpr uint64_t kStride = 1'000'003;
    const std::vector<Slot>& slots = RotaSlots();
    const Slot& slot = slots[plan.Turn * kStride % slots.size()];
    const Callee& callee = callees[slot.Callee];
    const Others rest = plan.FirstRound ? slot.Rest : Others::Mixed;
    if (callee.Arguments() == 0) return {call(callee, 0, "", rest)};
    for (const std::string& edge : EdgesOf(callee.Type(slot.Argument)))
        calls.push_back(call(callee, slot.Argument, edge, rest));
    return calls;
}

}  // namespace fuzz
