#include "system/exchange/dde.h"

#include <atomic>

#include "base/system_limits.h"
#include "engine/builtin.h"
#include "system/exchange/messages.h"

namespace zor {
namespace {

constexpr DWORD kStartTimeout = 3000;
/// The system keeps the names of applications, topics and items as atoms, which hold no more.
constexpr size_t kMaxDdeName = 255;

/// Owns a DDEML string handle.
class DdeString {
public:
    DdeString(DWORD instance, Text<char> text)
        : instance_(instance), handle_(DdeCreateStringHandleA(instance, text.c_str(), CP_WINANSI)) {}
    DdeString(DdeString&& other) : instance_(other.instance_), handle_(std::exchange(other.handle_, nullptr)) {}
    ~DdeString() {
        if (handle_) DdeFreeStringHandle(instance_, handle_);
    }

    HSZ get() const { return handle_; }

private:
    DWORD instance_;
    HSZ handle_;
};

struct DdeChannel {
    HCONV Conversation;
    DdeString Application, Topic;
};
using ChannelSlot = std::optional<DdeChannel>;

/// The callback is told only the conversation. This finds its channel among those of all interpreters,
/// which may run on several threads.
class ChannelDirectory {
public:
    static void Add(ChannelSlot& slot) {
        const auto lock = Lock();
        slots_[slot->Conversation] = &slot;
    }

    /// Frees the conversation's channel, if there is one.
    static void Release(HCONV conversation) {
        if (const auto entry = Take(conversation)) entry.mapped()->reset();
    }

private:
    using Map = std::map<HCONV, ChannelSlot*>;

    static void Unlock() { busy_ = false; }
    static ScopeExit<void (*)()> Lock() {
        while (busy_.exchange(true)) Sleep(1);
        return ScopeExit(&Unlock);
    }
    static Map::node_type Take(HCONV conversation) {
        const auto lock = Lock();
        return slots_.extract(conversation);
    }

    static inline std::atomic<bool> busy_ = false;
    static inline Map slots_;
};

void Disconnect(ChannelSlot& slot) {
    const HCONV conversation = slot->Conversation;
    DdeDisconnect(conversation);
    ChannelDirectory::Release(conversation);
}

struct DdeChannels : SubsystemState {
    DWORD Instance = 0;
    DWORD Timeout = kStartTimeout;
    std::array<ChannelSlot, kDdeChannels> Slots;

    ~DdeChannels() override {
        for (ChannelSlot& slot : Slots) {
            if (slot) Disconnect(slot);
        }
        if (Instance) DdeUninitialize(Instance);
    }
    void Restart() override { Timeout = kStartTimeout; }

    bool Start() {
        constexpr DWORD kClientOnly =
            APPCMD_CLIENTONLY | CBF_SKIP_CONNECT_CONFIRMS | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS;
        if (!Instance && DdeInitializeA(&Instance, ClientCallback, kClientOnly, 0) != DMLERR_NO_ERROR) Instance = 0;
        return Instance != 0;
    }

    /// Null for a number that is no channel.
    ChannelSlot* SlotOf(int32_t channel) {
        return channel >= 1 && channel <= kDdeChannels ? &Slots[channel - 1] : nullptr;
    }
};

/// The slot of an open channel; else null, with the error stored.
ChannelSlot* RequireOpen(InterpreterContext& context, int32_t channel, MessageId whenFree = Error::DdeChannelFree) {
    ChannelSlot* slot = context.State<DdeChannels>().SlotOf(channel);
    if (!slot) return context.Fail(Error::DdeBadChannel);
    if (!*slot) return context.Fail(whenFree);
    return slot;
}

/// Waits for the server's answer, or the time-out. A text goes out with its terminator.
HDDEDATA Transact(InterpreterContext& context, int32_t channel, UINT type, std::optional<Text<char>> item,
                  std::optional<Text<char>> text) {
    const ChannelSlot* slot = RequireOpen(context, channel);
    if (!slot) return nullptr;
    const DdeChannels& dde = context.State<DdeChannels>();

    std::optional<DdeString> name;
    if (item && (!FitsLimit(*item, kMaxDdeName) || !name.emplace(dde.Instance, *item).get()))
        return context.Fail(Error::DdeItemStringFailed);
    auto* bytes = text ? reinterpret_cast<BYTE*>(const_cast<char*>(text->c_str())) : nullptr;
    const auto size = static_cast<DWORD>(text ? text->size() + 1 : 0);
    return DdeClientTransaction(bytes, size, (*slot)->Conversation, name ? name->get() : nullptr, CF_TEXT, type,
                                dde.Timeout, nullptr);
}

int32_t DoDdeInitiate(InterpreterContext& context, Text<char> applicationName, Text<char> topicName) {
    DdeChannels& dde = context.State<DdeChannels>();
    if (!dde.Start()) return context.Fail(Error::DdeStartFailed);
    const auto slot = std::ranges::find_if_not(dde.Slots, &ChannelSlot::has_value);
    if (slot == dde.Slots.end()) return context.Fail(Error::DdeTooManyChannels);

    if (!FitsLimit(applicationName, kMaxDdeName) || !FitsLimit(topicName, kMaxDdeName))
        return context.Fail(Error::DdeTopicStringFailed);
    DdeString application(dde.Instance, applicationName), topic(dde.Instance, topicName);
    if (!application.get() || !topic.get()) return context.Fail(Error::DdeTopicStringFailed);
    const HCONV conversation = DdeConnect(dde.Instance, application.get(), topic.get(), nullptr);
    if (!conversation) return 0;

    slot->emplace(conversation, std::move(application), std::move(topic));
    ChannelDirectory::Add(*slot);
    return static_cast<int32_t>(slot - dde.Slots.begin()) + 1;
}

bool DoDdeExecute(InterpreterContext& context, int32_t channel, Text<char> command) {
    return Transact(context, channel, XTYP_EXECUTE, std::nullopt, command) != nullptr;
}

bool DoDdePoke(InterpreterContext& context, int32_t channel, Text<char> item, Text<char> text) {
    return Transact(context, channel, XTYP_POKE, item, text) != nullptr;
}

std::string DoDdeRequest(InterpreterContext& context, int32_t channel, Text<char> item) {
    const Owned<HDDEDATA, DdeFreeDataHandle> answer(Transact(context, channel, XTYP_REQUEST, item, std::nullopt));
    if (!answer) return "***NACK***";

    DWORD size = 0;
    const BYTE* bytes = DdeAccessData(answer.get(), &size);
    if (!bytes) return context.Fail(Error::DdeAccessFailed);
    const Owned<HDDEDATA, DdeUnaccessData> access(answer.get());
    return std::string(UpToTerminator(reinterpret_cast<const char*>(bytes), size));
}

bool DoDdeTerminate(InterpreterContext& context, int32_t channel) {
    ChannelSlot* slot = RequireOpen(context, channel, Error::DdeChannelNotOpen);
    if (slot) Disconnect(*slot);
    return slot != nullptr;
}

DWORD DoDdeTimeout(InterpreterContext& context, uint32_t milliseconds) {
    DWORD& timeout = context.State<DdeChannels>().Timeout;
    // That one value would make transactions return before their answer.
    return milliseconds == TIMEOUT_ASYNC ? timeout : std::exchange(timeout, milliseconds);
}

}  // namespace

HCONV DdeConversationOf(InterpreterContext& context, int32_t channel) {
    const ChannelSlot* slot = context.State<DdeChannels>().SlotOf(channel);
    return slot && *slot ? (*slot)->Conversation : nullptr;
}

HDDEDATA CALLBACK ClientCallback(UINT type, UINT, HCONV conversation, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
    if (type == XTYP_DISCONNECT) ChannelDirectory::Release(conversation);
    return nullptr;
}

BUILTIN(DdeExecute, Bind<DoDdeExecute>);
BUILTIN(DdeInitiate, Bind<DoDdeInitiate>);
BUILTIN(DdePoke, Bind<DoDdePoke>);
BUILTIN(DdeRequest, Bind<DoDdeRequest>);
BUILTIN(DdeTerminate, Bind<DoDdeTerminate>);
BUILTIN(DdeTimeout, Quiet(Bind<DoDdeTimeout>));

}  // namespace zor
