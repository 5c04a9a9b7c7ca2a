// The environment of the host's process, which the programs that a script starts inherit.
#include "base/system_limits.h"
#include "engine/builtin.h"

namespace zor {
namespace {

std::string ReadVariable(Text<char> name) {
    std::string value;
    // Another thread of the host can lengthen the value between two calls.
    for (;;) {
        const DWORD length = GetEnvironmentVariableA(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        const bool fitted = length == 0 || length < value.size();
        value.resize(length + !fitted);
        if (fitted) return value;
    }
}

/// The system does not take a longer name or value safely, and holds none.
bool Fits(Text<char> text) {
    return FitsLimit(text, kMaxLongText);
}

std::string DoEnvironment(Text<char> name) {
    if (!Fits(name)) return {};
    const std::string value = ReadVariable(name);
    return value.empty() ? ReadVariable(UpperCased(name)) : value;
}

bool DoEnvironSet(Text<char> name, Text<char> value) {
    if (!Fits(name) || !Fits(value)) return false;
    return SetEnvironmentVariableA(name.c_str(), value.empty() ? nullptr : value.c_str());
}

std::string DoEnvItemize() {
    const Owned<char*, FreeEnvironmentStringsA> block(GetEnvironmentStringsA());
    std::string lines;
    for (Text<char> entry = block.get(); !entry.empty(); entry = entry.c_str() + entry.size() + 1)
        lines.append(entry) += '\n';
    return lines;
}

}  // namespace

BUILTIN(Environment, Quiet(Bind<DoEnvironment>));
BUILTIN(EnvironSet, Quiet(Bind<DoEnvironSet>));
BUILTIN(EnvItemize, Quiet(Bind<DoEnvItemize>));

}  // namespace zor
