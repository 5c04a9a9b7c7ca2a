#include "interaction/event_sound.h"

#include "base/paths.h"
#include "base/system_limits.h"

namespace zor {
namespace {

/// Whether the current sound scheme has an entry for the event, even an empty one.
bool IsSchemeEvent(Text<char> name) {
    const std::string key = "AppEvents\\Schemes\\Apps\\.Default\\" + name.str() + "\\.Current";
    char file[MAX_PATH];
    LONG size = sizeof file;
    return RegQueryValueA(HKEY_CURRENT_USER, key.c_str(), file, &size) == ERROR_SUCCESS;
}

/// The event or the file that `name` names. A name that MAX_PATH cannot hold is neither an event nor a file.
std::optional<std::string> FindSound(Text<char> name) {
    if (name.empty()) return "";
    if (!FitsLimit(name, kMaxPath)) return std::nullopt;
    return IsSchemeEvent(name) ? std::optional(name.str()) : FindFileOnPath(name);
}

}  // namespace

int32_t PlayEventSound(InterpreterContext& context, Text<char> name, int32_t flags) {
    constexpr UINT kAllowedFlags = SND_ASYNC | SND_NODEFAULT | SND_LOOP | SND_NOSTOP;
    if (context.Settings.LogMode) return 0;

    const bool quiet = flags == kDialogSoundFlags;
    UINT how = quiet ? SND_ASYNC | SND_NODEFAULT : flags & kAllowedFlags;
    if (how & SND_LOOP) how |= SND_ASYNC;

    const auto sound = FindSound(name);
    if (!sound && quiet) return 1;
    // The outcome does not count: scripts also run on machines without sound.
    PlaySoundEntry(sound.value_or("SystemDefault").c_str(), how);
    return !context.Failed();
}

}  // namespace zor
