// Named pipes. A failure is no script error: the result is a status text, and PipeInfo has the system's code.
#include "base/file_io.h"
#include "engine/builtin.h"
#include "engine/errors.h"
#include "engine/pump.h"

namespace zor {
namespace {

constexpr std::string_view kBroken = "*ERROR*", kTimedOut = "*TIMER*";
constexpr DWORD kRetryPause = 250;

struct PipeState : SubsystemState {
    DWORD PipeLastError = ERROR_SUCCESS;
};

/// A script's timeout, counted from the start of the built-in.
class Deadline {
public:
    explicit Deadline(int32_t seconds)
        : length_(seconds == kUnlimited ? INFINITE : std::clamp(seconds, 0, kOneDay) * DWORD{1000}) {}

    DWORD Remaining() const {
        return length_ == INFINITE ? INFINITE : length_ - std::min(length_, GetTickCount() - start_);
    }

    static constexpr int32_t kUnlimited = -1;

private:
    static constexpr int32_t kOneDay = 86400;
    const DWORD start_ = GetTickCount(), length_;
};

/// Between two attempts: pumps, and tells whether another one is wanted.
bool MayRetry(InterpreterContext& context, const Deadline& deadline, DWORD pause = 0) {
    PumpMessages(context);
    if (pause > 0) {
        TimedWait(context, pause);
    } else if (deadline.Remaining() > 0) {
        Sleep(1);  // or polling would take a whole processor
    }
    return !context.Stop.StopFlag && deadline.Remaining() > 0;
}

DWORD CodeOf(BOOL succeeded) {
    return succeeded ? ERROR_SUCCESS : GetLastError();
}

/// One overlapped operation. It never outlives its owner, so a buffer declared before it is safe.
class Operation {
public:
    explicit Operation(HANDLE pipe) : pipe_(pipe), event_(CreateEventA(nullptr, TRUE, TRUE, nullptr)) {
        if (!event_) throw std::bad_alloc();
        record_.hEvent = event_.get();
    }
    Operation(const Operation&) = delete;
    ~Operation() { Cancel(); }

    // Each of these gives the system's code, which is ERROR_IO_PENDING for what has not come about.

    DWORD Connect() { return Note(ConnectNamedPipe(pipe_, &record_)); }
    DWORD Read(char* buffer, DWORD size) { return Note(ReadFile(pipe_, buffer, size, &transferred_, &record_)); }
    DWORD Write(std::string_view bytes) {
        return Note(WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), &transferred_, &record_));
    }

    /// Waits for the end, and cancels at the deadline or on a stop.
    DWORD Await(InterpreterContext& context, const Deadline& deadline) {
        if (code_ == ERROR_IO_PENDING && WaitWithPump(context, event_.get(), deadline.Remaining())) Collect();
        return Cancel();
    }

    /// An operation that was quicker than the cancellation keeps its outcome.
    DWORD Cancel() {
        if (code_ != ERROR_IO_PENDING) return code_;
        if (const auto cancelIo = SystemFunction<decltype(CancelIo)>("KERNEL32.DLL", "CancelIo")) cancelIo(pipe_);
        return Collect() == ERROR_OPERATION_ABORTED ? ERROR_IO_PENDING : code_;
    }

private:
    DWORD Note(BOOL succeeded) { return code_ = CodeOf(succeeded); }
    DWORD Collect() { return Note(GetOverlappedResult(pipe_, &record_, &transferred_, TRUE)); }

    const HANDLE pipe_;
    const OwnedHandle event_;
    OVERLAPPED record_{};
    DWORD code_ = ERROR_SUCCESS, transferred_ = 0;
};

bool IsTerminal(DWORD code) {
    return code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_LISTENING || code == ERROR_PIPE_NOT_CONNECTED ||
           code == ERROR_INVALID_HANDLE;
}

std::string_view StatusOf(DWORD code) {
    return IsTerminal(code) ? kBroken : kTimedOut;
}

/// A NUL in a message ends its text.
Value TextResult(InterpreterContext& context, std::string_view bytes) {
    Value result(context);
    result.SetText(UpToTerminator(bytes.data(), bytes.size()));
    return result;
}

Value FailureResult(InterpreterContext& context, DWORD code, std::string_view label, std::string_view status) {
    context.State<PipeState>().PipeLastError = code;
    RecordApiError(context, code, label);
    return TextResult(context, status);
}

void SetPipeMode(HANDLE pipe, DWORD mode) {
    SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
}

/// Without an access list, so that clients of every account can connect.
HANDLE CreatePipeInstance(Text<char> name) {
    if (!FitsFileFunctions<char>(name)) return nullptr;
    constexpr DWORD kMaxInstances = 100, kBufferSize = 512, kClientTimeout = 1000;
    SECURITY_DESCRIPTOR descriptor{};
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
    SECURITY_ATTRIBUTES security{sizeof security, &descriptor, TRUE};
    return CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                            PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, kMaxInstances, kBufferSize,
                            kBufferSize, kClientTimeout, &security);
}

Value DoPipeServerCreate(InterpreterContext& context, Text<char> name, int32_t timeout) {
    const Deadline deadline(timeout);
    OwnedHandle pipe(CreatePipeInstance(name));
    if (!pipe) return FailureResult(context, GetLastError(), "PipeServerCreate: CreateNamedPipe", kBroken);

    DWORD code;
    do {
        Operation connection(pipe.get());
        connection.Connect();
        code = connection.Await(context, deadline);
        if (context.Stop.StopFlag) break;
        if (code == ERROR_SUCCESS || code == ERROR_PIPE_CONNECTED) return Value(context, HandleToInt(pipe.release()));
    } while (MayRetry(context, deadline));
    if (context.Stop.StopFlag) return Value(context);
    return FailureResult(context, code, "PipeServerCreate: ConnectNamedPipe", kTimedOut);
}

DWORD ReadFirstByte(InterpreterContext& context, HANDLE pipe, char& first, const Deadline& deadline) {
    DWORD code;
    do {
        Operation read(pipe);
        read.Read(&first, 1);
        code = read.Await(context, deadline);
    } while ((code == ERROR_INVALID_USER_BUFFER || code == ERROR_NOT_ENOUGH_MEMORY) &&
             MayRetry(context, deadline, kRetryPause));
    return code == ERROR_HANDLE_EOF ? ERROR_SUCCESS : code;
}

/// A message's length is known only once it is there, so the wait is for its first byte.
Value DoPipeServerRead(InterpreterContext& context, HANDLE pipe, int32_t timeout) {
    char first = 0;
    DWORD code = ReadFirstByte(context, pipe, first, Deadline(timeout));
    if (context.Stop.StopFlag) return Value(context);

    DWORD rest = 0;
    if (code == ERROR_MORE_DATA) code = CodeOf(PeekNamedPipe(pipe, nullptr, 0, nullptr, nullptr, &rest));
    if (code != ERROR_SUCCESS) return FailureResult(context, code, "PipeServerRead: ReadFile (1)", StatusOf(code));

    std::string message(rest, '\0');
    if (rest > 0) {
        Operation read(pipe);
        read.Read(message.data(), rest);
        code = read.Cancel();
        if (code != ERROR_SUCCESS) return FailureResult(context, code, "PipeServerRead: ReadFile (2)", kBroken);
    }
    return TextResult(context, first ? first + message : message);
}

Value DoPipeServerWrite(InterpreterContext& context, HANDLE pipe, Text<char> text) {
    const std::string message(text);
    Operation write(pipe);
    write.Write(message);
    const DWORD code = write.Await(context, Deadline(Deadline::kUnlimited));
    if (context.Stop.StopFlag) return Value(context);
    if (code != ERROR_SUCCESS) return FailureResult(context, code, "PipeServerWrite: WriteFile", kBroken);
    return Value(context, 1);
}

/// Asking for a new client is refused with a code that tells whether the old one is still there.
bool ClientHasGone(HANDLE pipe) {
    const DWORD code = Operation(pipe).Connect();
    return code == ERROR_SUCCESS || code == ERROR_IO_PENDING || code == ERROR_NO_DATA || IsTerminal(code);
}

Value DoPipeServerClose(InterpreterContext& context, HANDLE pipe, int32_t timeout) {
    const Deadline deadline(timeout);
    SetPipeMode(pipe, PIPE_READMODE_MESSAGE | PIPE_NOWAIT);
    bool gone;
    do {
        gone = ClientHasGone(pipe);
    } while (!gone && MayRetry(context, deadline, kRetryPause));
    if (context.Stop.StopFlag) return Value(context);

    DisconnectNamedPipe(pipe);
    CloseHandle(pipe);
    return gone ? Value(context, 1) : TextResult(context, kTimedOut);
}

Value DoPipeClientOpen(InterpreterContext& context, Text<char> givenName, int32_t timeout) {
    const Deadline deadline(timeout);
    const std::string name(givenName);
    DWORD code;
    do {
        const HANDLE pipe = OpenFileHandle(name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING).release();
        if (pipe) {
            SetPipeMode(pipe, PIPE_READMODE_MESSAGE);
            return Value(context, HandleToInt(pipe));
        }
        code = GetLastError();
    } while (MayRetry(context, deadline));
    if (context.Stop.StopFlag) return Value(context);
    return FailureResult(context, code, "PipeClientOpen: CreateFile", kTimedOut);
}

Value ReadReply(InterpreterContext& context, HANDLE pipe, DWORD available) {
    std::string reply(available, '\0');
    DWORD received = 0;
    if (!ReadFile(pipe, reply.data(), available, &received, nullptr)) {
        return FailureResult(context, GetLastError(), "PipeClientSendRecvData: ReadFile", kBroken);
    }
    return TextResult(context, std::string_view(reply).substr(0, received));
}

Value DoPipeClientSendRecvData(InterpreterContext& context, HANDLE pipe, Text<char> text, int32_t timeout) {
    const Deadline deadline(timeout);
    DWORD written;
    if (!WriteFile(pipe, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
        return FailureResult(context, GetLastError(), "PipeClientSendRecvData: WriteFile", kBroken);
    }

    DWORD code;
    do {
        DWORD available = 0;
        code = CodeOf(PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr));
        if (code == ERROR_SUCCESS && available > 0) return ReadReply(context, pipe, available);
    } while (!IsTerminal(code) && MayRetry(context, deadline));
    if (context.Stop.StopFlag) return Value(context);
    if (code != ERROR_SUCCESS)
        return FailureResult(context, code, "PipeClientSendRecvData: PeekNamedPipe", StatusOf(code));

    context.State<PipeState>().PipeLastError = ERROR_SUCCESS;
    return TextResult(context, kTimedOut);
}

bool DoPipeClientClose(HANDLE pipe) {
    CloseHandle(pipe);
    return true;
}

DWORD DoPipeInfo(InterpreterContext& context, int32_t request, int32_t /* unused */) {
    if (request != 0) return context.Fail(Error::BadRequestNumber);
    return context.State<PipeState>().PipeLastError;
}

}  // namespace

BUILTIN(PipeClientClose, Quiet(Bind<DoPipeClientClose>));
BUILTIN(PipeClientOpen, Bind<DoPipeClientOpen>);
BUILTIN(PipeClientSendRecvData, Bind<DoPipeClientSendRecvData>);
BUILTIN(PipeInfo, Quiet(Bind<DoPipeInfo>));
BUILTIN(PipeServerClose, Bind<DoPipeServerClose>);
BUILTIN(PipeServerCreate, Bind<DoPipeServerCreate>);
BUILTIN(PipeServerRead, Bind<DoPipeServerRead>);
BUILTIN(PipeServerWrite, Bind<DoPipeServerWrite>);

}  // namespace zor
