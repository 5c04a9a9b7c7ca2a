// Runs batches of generated inputs against the DLL's objects; scripts/fuzz drives it.
//
//     fuzzer.exe SEED FIRST-BATCH BATCHES SECONDS
//
// A batch is the same for the same seed and number, and has an interpreter of its own. The seeds are in
// ..\seeds. The mapped file ..\progress always holds the batch, the count and the input that is running,
// so that it survives a crash.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "base/file_io.h"
#include "dialogs/engine/definition.h"
#include "engine/functions.h"
#include "engine/script_text.h"
#include "engine/statements.h"
#include "engine/variables.h"
#include "inputs.h"
#include "system/input/key_text.h"
#include "zor/menu.h"

extern "C" {
ZorDoDaDllInit DoDaDllInit;
ZorProcessDaBatBuffer ProcessDaBatBuffer;
ZorDllServices DLLServices;
ZorLoadStandardMenu LoadStandardMenu;
ZorParseStandardMenu ParseStandardMenu;
}

/// A script may ask for gigabytes, and is told here, as in a 32-bit process, that there are none.
void* operator new(size_t size) {
    constexpr size_t kLargestBlock = 32 << 20;
    if (void* block = size <= kLargestBlock ? std::malloc(size ? size : 1) : nullptr) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, size_t) noexcept {
    std::free(block);
}

namespace fuzz {
namespace {

using namespace zor;

enum ExitStatus { kHeapDamaged = 10, kStopIgnored, kTextsLeaked, kSetUpFailed };

struct Progress {
    uint32_t Batch, Inputs, Kind, Size;
    char Bytes[1 << 18];
};

/// Asks a run that takes long to stop, closes the windows that it waits on, and ends the process when it
/// does not stop. Message boxes, the About box and the system's dialogs wait for a user in log mode too.
class Watchdog {
public:
    static void Start() {
        thread_ = GetCurrentThreadId();
        CloseHandle(CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr));
        CloseHandle(CreateThread(nullptr, 0, CloseWindows, nullptr, 0, nullptr));
    }

    static auto Guard(InterpreterContext& context) {
        started_ = GetTickCount();
        context_ = &context;
        return ScopeExit([] { context_ = nullptr; });
    }

private:
    static constexpr DWORD kPatience = 30, kLimit = 60'000;

    static bool Overdue(DWORD limit) { return context_ && GetTickCount() - started_ > limit; }

    static DWORD WINAPI Watch(void*) {
        for (;; Sleep(10)) {
            if (InterpreterContext* context = context_; context && Overdue(kPatience)) context->Stop.StopFlag = true;
            if (Overdue(kLimit)) TerminateProcess(GetCurrentProcess(), kStopIgnored);
        }
    }

    /// A thread of its own: the system may keep a window busy, and the watchdog must not wait for it.
    static DWORD WINAPI CloseWindows(void*) {
        for (;; Sleep(10)) {
            if (Overdue(kPatience)) EnumThreadWindows(thread_, CloseWindow, 0);
        }
    }

    static BOOL CALLBACK CloseWindow(HWND window, LPARAM) {
        if (IsWindowVisible(window)) {
            PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
            PostMessageA(window, WM_CLOSE, 0, 0);
        }
        return TRUE;
    }

    static inline std::atomic<InterpreterContext*> context_;
    static inline std::atomic<DWORD> started_;
    static inline DWORD thread_;
};

/// Damage that a system function does to a heap of the process often shows only much later, in a call of
/// another built-in or none, so the calls look for it at once.
void CheckHeaps() {
    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(std::size(heaps), heaps);
    for (DWORD index = 0; index < std::min<DWORD>(count, std::size(heaps)); ++index) {
        if (!HeapValidate(heaps[index], 0, nullptr)) std::_Exit(kHeapDamaged);
    }
}

/// A call of the last batch may have changed the current folder.
void ReturnToWorkFolder() {
    static const std::string kWork = [] {
        char folder[MAX_PATH] = "";
        GetCurrentDirectoryA(MAX_PATH, folder);
        return std::string(folder);
    }();
    SetCurrentDirectoryA(kWork.c_str());
}

void WriteInputFile(std::string_view bytes) {
    const OwnedHandle file = OpenFileHandle("input.bin", GENERIC_WRITE, 0, CREATE_ALWAYS);
    WriteFileChars(file.get(), bytes);
}

/// One block serves every interpreter, so that the watchdog never holds a pointer to freed memory.
class Session {
public:
    Session() {
        static const HGLOBAL block = GlobalAlloc(GHND, ZOR_CONTEXT_SIZE);
        static std::vector<char> heap(8 << 20);
        handle_ = block;
        DoDaDllInit(nullptr, block, 0, ZOR_OP_INITIALISE, 0, "Fuzzer", nullptr);
        DoDaDllInit(nullptr, block, reinterpret_cast<uintptr_t>(table_.get()), ZOR_OP_BIND_TABLE, kVariables, "", "");
        if (!DoDaDllInit(nullptr, block, reinterpret_cast<uintptr_t>(heap.data()), ZOR_OP_BIND_HEAP, heap.size(),
                         nullptr, nullptr))
            std::exit(kSetUpFailed);
        // An empty run makes the engine measure the stack; the inputs then skip its pauses.
        ProcessDaBatBuffer(nullptr, block, OwnedGlobal(GlobalAlloc(GHND, 1)).get(), nullptr, nullptr);
        context_ = &*LockedContext(block);
        context_->Settings.LogMode = 1;
        context_->Settings.ExecuteErrorMode = 2;
        context_->Host.Options = 0;
        context_->Heap.OnFault = [](VHeap::Fault, DWORD) { std::_Exit(kHeapDamaged); };
    }

    ~Session() {
        context_->Variables->Clear(*context_);
        if (context_->Heap.Measure().UsedBlocks != 0) std::_Exit(kTextsLeaked);
        DoDaDllInit(nullptr, handle_, 0, ZOR_OP_TEAR_DOWN, 0, nullptr, nullptr);
    }

    /// Switches on only these built-ins.
    void Allow(const std::vector<std::string>& names) const {
        std::string all, allowed;
        for (const KeywordRecord& keyword : BuiltinKeywords()) {
            if (IsBuiltinFunction(keyword)) all.append(keyword.Name).append(" ");
        }
        for (const std::string& name : names) allowed.append(name).append(" ");
        constexpr int16_t kSwitchKeywords = 24;
        char blank[] = " ";
        if (!DLLServices(handle_, kSwitchKeywords, all.data(), blank, 0, 0) ||
            !DLLServices(handle_, kSwitchKeywords, allowed.data(), blank, 1, 0))
            std::exit(kSetUpFailed);
    }

    bool Run(std::string script) const {
        context_->Stop = {};
        context_->Errors.Mode = ErrorMode::Off;
        context_->ClearError();
        CallScriptText(*context_, std::move(script));
        return !context_->Failed();
    }

    void Try(const Input& input) const {
        const auto guard = Watchdog::Guard(*context_);
        switch (input.Kind) {
            case Target::Script: return RunWithHandler(input.Bytes);
            case Target::Arguments:
            case Target::Edges: Run(input.Bytes); return CheckHeaps();
            case Target::DataFile: return ParseDataFile(input.Bytes);
            case Target::MenuFile: return LoadMenuFile(input.Bytes);
            case Target::DialogControl: {
                Dialog dialog(*context_);
                Control control;
                control.Owner = &dialog;
                return void(ParseControlDefinition(control, ToWide(input.Bytes)));
            }
            case Target::KeyText:
                ParseWaitKeySpec(input.Bytes);
                for (std::string_view rest = input.Bytes; !rest.empty() && ReadKeystroke(rest);) {
                }
                return;
            case Target::Tag:
                SetVariable(*context_, "tag", std::string_view(input.Bytes.c_str()));
                for (const char* call :
                     {"Extr(tag, 1)", "Find(tag)", "Index(tag, 1)", "Len(tag, 0)", "Repl(tag, 'text')"})
                    Run(std::string("BinaryTag") + call);
                return;
            case Target::DialogDefinition: {
                RunWithHandler(input.Bytes);
                Dialog dialog(*context_);
                return void(ReadDialogDefinition(dialog, "Dialog"));
            }
        }
    }

private:
    static constexpr size_t kVariables = 300;

    /// Runs a script in an interpreter of its own, but for the heap. With a handler that takes every error,
    /// the lines after a bad one run too.
    void RunWithHandler(std::string script) const {
        DropUdfs(*context_);
        context_->Variables->Clear(*context_);
        Run("#DefineFunction Echo(text)\n#EndFunction\n#DefineFunction Resume(error)\nReturn 1\n#EndFunction");
        NormalizeLineEnds(script);
        ScriptBuffer buffer(std::move(script));
        Value result(*context_);
        context_->Scope.OnError = {ErrorHandler::Function, "Resume"};
        Guarded(*context_, [&] { RunScriptBuffer(*context_, buffer, result); });
        CutStructures(*context_, 0);
        context_->Run.Structures.Clear();
        context_->Run.LastLine = {};
    }

    void ParseDataFile(std::string_view bytes) const {
        WriteInputFile(bytes);
        const bool program = bytes.starts_with("MZ"), icon = bytes.starts_with('\0'), shortcut = bytes.starts_with('L');
        const char* name = program ? "input.exe" : icon ? "input.ico" : shortcut ? "input.lnk" : "input.csv";
        DeleteFileA(name);
        MoveFileA("input.bin", name);
        SetVariable(*context_, "name", std::string_view(name));
        if (shortcut) return void(Run("ShortcutInfo(name)"));
        if (!program && !icon)
            return void(Run("ArrayFileGetCSV(name, 0)\nArrayFileGetCSV(name, 1)\nArrayFileGet(name)\nFileGet(name)"));
        for (const char* call :
             {"IconInfo(name, 0)", "IconInfo(name, 1)", "IconExtract(name, 'out.ico', 1)", "ExeTypeInfo(name)",
              "FileVerInfo(name, '', '')", "FileVerInfo(name, '', 'FileDescription')",
              "FileVerInfo(name, '040904b0', 'x')", "FileVerInfo(name, '', '#FileVersion')"})
            Run(call);
    }

    void LoadMenuFile(std::string_view bytes) const {
        constexpr uint16_t kFirstId = 100, kHighestId = 200;
        WriteInputFile(bytes);
        MenuLoadState state{0, 0, "input.bin", 0, 0};
        HotKeyTable hotKeys{};
        const Owned<HMENU, DestroyMenu> menu(
            LoadStandardMenu(handle_, nullptr, kFirstId, kHighestId, &state, "", &hotKeys, ZOR_MENU_BAR));
        const HGLOBAL code = ParseStandardMenu(handle_, nullptr, kFirstId + 1, 0, kFirstId, 0, &state, "");
        if (code && code != ZOR_MENU_CHANGED) GlobalFree(code);
    }

    const OwnedGlobal table_{GlobalAlloc(GHND, ZOR_VARIABLE_RECORD_SIZE* kVariables)};
    HGLOBAL handle_;
    InterpreterContext* context_;
};

Corpus ReadCorpus() {
    Corpus corpus;
    for (const char* folder : {"scripts", "files", "menus", "controls", "keys", "tags", "dialogs"}) {
        for (int number = 0; const OwnedHandle file = OpenForReading(Format("..\\seeds\\%s\\%d", folder, number));
             ++number) {
            corpus[folder].push_back(ReadWholeFile(file.get()).value());
        }
    }
    return corpus;
}

void RunBatch(const Corpus& corpus, uint32_t seed, Progress& progress) {
    constexpr int kInputsPerBatch = 200;
    using enum Target;
    const Plan plan = PlanBatch(progress.Batch);
    const Target kind = plan.Kind;

    ReturnToWorkFolder();
    static const std::vector<std::string> kReachable = ReachableBuiltins(), kSelfContained = SelfContainedBuiltins();
    const Session session;
    session.Allow(kReachable);
    if ((kind == Arguments || kind == Tag || kind == Edges) && !session.Run(kPrelude)) std::exit(kSetUpFailed);
    if (kind == Script || kind == DialogDefinition) session.Allow(kSelfContained);

    Generator generator(corpus, seed, progress.Batch);
    const auto run = [&](const Input& input) {
        progress.Kind = static_cast<uint32_t>(kind);
        progress.Size = static_cast<uint32_t>(input.Bytes.copy(progress.Bytes, sizeof progress.Bytes));
        session.Try(input);
        ++progress.Inputs;
    };
    if (kind == Edges) {
        for (std::string& call : generator.EdgeCalls(plan)) run({kind, std::move(call)});
        return;
    }
    for (int count = 0; count < kInputsPerBatch; ++count) run(generator.Next(kind));
}

}  // namespace
}  // namespace fuzz

int main(int count, char** arguments) {
    using namespace fuzz;
    if (count != 5) return kSetUpFailed;
    const auto number = [&](int index) { return static_cast<uint32_t>(std::strtoul(arguments[index], nullptr, 10)); };
    const OwnedHandle file =
        OpenFileHandle("..\\progress", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS);
    const OwnedHandle mapping(CreateFileMappingA(file.get(), nullptr, PAGE_READWRITE, 0, sizeof(Progress), nullptr));
    auto* progress = static_cast<Progress*>(MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 0));
    if (!progress) return kSetUpFailed;

    InitPlatform();
    const Corpus corpus = ReadCorpus();
    Watchdog::Start();
    const DWORD started = GetTickCount();
    for (uint32_t done = 0; done < number(3) && GetTickCount() - started < number(4) * 1000; ++done) {
        progress->Batch = number(2) + done;
        RunBatch(corpus, number(1), *progress);
    }
    return 0;
}
