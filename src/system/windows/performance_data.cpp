#include "system/windows/performance_data.h"

#include <winperf.h>

#include <cstring>

#include "base/owners.h"

namespace zor {
namespace {

using Bytes = std::span<const BYTE>;

bool Holds(Bytes data, uint64_t offset, uint64_t size) {
    return offset + size <= data.size();
}

template <typename Record>
std::optional<Record> RecordAt(Bytes data, uint64_t offset) {
    if (!Holds(data, offset, sizeof(Record))) return std::nullopt;
    Record record;
    std::memcpy(&record, &data[offset], sizeof record);
    return record;
}

/// Where a counter lies in the counter block of every instance.
std::optional<DWORD> FindCounterOffset(Bytes object, const PERF_OBJECT_TYPE& header, DWORD index) {
    uint64_t at = header.HeaderLength;
    for (DWORD count = 0; count < header.NumCounters; ++count) {
        const auto counter = RecordAt<PERF_COUNTER_DEFINITION>(object, at);
        if (!counter || counter->ByteLength < sizeof *counter) break;
        if (counter->CounterNameTitleIndex == index) return counter->CounterOffset;
        at += counter->ByteLength;
    }
    return std::nullopt;
}

/// Reads the instance at `at`, and moves on to the next.
std::optional<NamedProcess> ReadInstance(Bytes object, uint64_t& at, DWORD idOffset) {
    const auto instance = RecordAt<PERF_INSTANCE_DEFINITION>(object, at);
    if (!instance || instance->ByteLength < sizeof *instance) return std::nullopt;
    const uint64_t nameAt = at + instance->NameOffset, countersAt = at + instance->ByteLength;
    const auto counters = RecordAt<PERF_COUNTER_BLOCK>(object, countersAt);
    const auto id = RecordAt<DWORD>(object, countersAt + idOffset);
    if (!counters || !id || !Holds(object, nameAt, instance->NameLength)) return std::nullopt;

    std::wstring name(instance->NameLength / sizeof(wchar_t), 0);
    std::memcpy(name.data(), object.data() + nameAt, name.size() * sizeof(wchar_t));
    at = countersAt + counters->ByteLength;
    return NamedProcess{name.c_str(), *id};
}

}  // namespace

std::string ReadPerfCounterNames() {
    constexpr char kEnglishNames[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Perflib\\009";
    OwnedKey key;
    DWORD size = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEnglishNames, 0, KEY_READ, key.put()) != ERROR_SUCCESS ||
        RegQueryValueExA(key.get(), "Counter", nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return {};

    std::string names(size, 0);
    const auto buffer = reinterpret_cast<BYTE*>(names.data());
    return RegQueryValueExA(key.get(), "Counter", nullptr, nullptr, buffer, &size) == ERROR_SUCCESS ? names : "";
}

std::string FindPerfCounterIndex(std::string_view counterNames, std::string_view name) {
    const auto next = [&] {
        const std::string_view text = UpToTerminator(counterNames.data(), counterNames.size());
        counterNames.remove_prefix(std::min(text.size() + 1, counterNames.size()));
        return text;
    };
    for (std::string_view index = next(); !index.empty(); index = next()) {
        if (next() == name) return std::string(index);
    }
    return {};
}

LSTATUS ReadPerformanceData(Text<char> objectIndex, std::vector<BYTE>& data) {
    constexpr size_t kFirstSize = 16384;
    const ScopeExit close([] { RegCloseKey(HKEY_PERFORMANCE_DATA); });
    // This key never tells how much room it needs.
    for (data.resize(kFirstSize);; data.resize(2 * data.size())) {
        DWORD size = data.size();
        const LSTATUS status =
            RegQueryValueExA(HKEY_PERFORMANCE_DATA, objectIndex.c_str(), nullptr, nullptr, data.data(), &size);
        if (status == ERROR_SUCCESS) data.resize(size);
        if (status != ERROR_MORE_DATA) return status;
    }
}

std::optional<std::vector<NamedProcess>> ProcessesInPerformanceData(Bytes data, DWORD idCounterIndex) {
    const auto block = RecordAt<PERF_DATA_BLOCK>(data, 0);
    const auto header = block ? RecordAt<PERF_OBJECT_TYPE>(data, block->HeaderLength) : std::nullopt;
    if (!header || block->NumObjectTypes == 0) return std::nullopt;
    const Bytes object = data.subspan(block->HeaderLength);
    const auto idOffset = FindCounterOffset(object, *header, idCounterIndex);
    if (!idOffset) return std::nullopt;

    std::vector<NamedProcess> processes;
    uint64_t at = header->DefinitionLength;
    for (LONG count = 0; count < header->NumInstances; ++count) {
        auto process = ReadInstance(object, at, *idOffset);
        if (!process) return std::nullopt;
        processes.push_back(std::move(*process));
    }
    return processes;
}

}  // namespace zor
