// The list of processes that the NT family keeps among the registry's performance data.
#pragma once

#include <optional>
#include <vector>

#include "base/text.h"

namespace zor {

struct NamedProcess {
    std::wstring Name;  // of the program, without its folder and without ".exe"
    DWORD Id;
};

/// The texts that alternate between the index and the English name of a counter, each with a terminator.
std::string ReadPerfCounterNames();

/// The index of the counter with that name; empty when there is none.
std::string FindPerfCounterIndex(std::string_view counterNames, std::string_view name);

/// Reads the data of the object with that index. Gives the system's error code.
LSTATUS ReadPerformanceData(Text<char> objectIndex, std::vector<BYTE>& data);

/// The instances of the first object in the data; nothing when it lacks the counter or is damaged.
std::optional<std::vector<NamedProcess>> ProcessesInPerformanceData(std::span<const BYTE> data, DWORD idCounterIndex);

}  // namespace zor
