#include "base/file_io.h"
#include "interaction/event_sound.h"
#include "support/linked_interpreter.h"
#include "system/media/mci.h"

namespace zor {
namespace {

/// Notes each command, refuses those that begin with Refused, and notifies a little later.
struct Sequencer {
    static inline std::string Commands, Refused;

    static void CALLBACK End(HWND window, UINT, UINT_PTR timer, DWORD) {
        KillTimer(window, timer);
        Commands += "end;";
        PostMessageA(window, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 0);
    }

    static MCIERROR WINAPI Send(const char* command, char*, UINT, HWND window) {
        const std::string_view text = command;
        const size_t path = text.find('!');
        Commands += path == npos ? text : std::string(text.substr(0, path + 1)).append(text.substr(text.rfind('"')));
        Commands += ';';
        if (!Refused.empty() && text.starts_with(Refused)) return MCIERR_HARDWARE;
        if (window) SetTimer(window, 1, 30, End);
        return 0;
    }
};

TEST_CASE("system/media: commands, their notifications and their failures") {
    const Restore seam(MciSendEntry, Sequencer::Send);
    LinkedInterpreter script;
    const OwnedHandle file = OpenFileHandle("C:\\tune.mid", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE);
    const auto play = [&](const char* call, const char* refused = "", const char* before = "") {
        Sequencer::Commands.clear();
        Sequencer::Refused = refused;
        const std::string result = script.Evaluate(call, before);
        return Sequencer::Commands + result;
    };
    CHECK(play("PlayMedia('play a Notify')") == "PLAY A NOTIFY;end;");
    CHECK(play("PlayMedia('play notify.wav notifyme')") == "PLAY NOTIFY.WAV NOTIFYME;");
    CHECK(play("PlayMidi('C:\\tune.mid', 1)") == "PLAY \"SEQUENCER!\";1");

    const char* whole = "PlayMidi('C:\\tune.mid', 0)";
    const std::string open = "OPEN \"SEQUENCER!\" ALIAS Z6O3R8B5A;", start = open + "PLAY Z6O3R8B5A NOTIFY;";
    CHECK(play(whole) == start + "end;CLOSE Z6O3R8B5A;1");
    CHECK(play(whole, "PLAY") == start + "CLOSE Z6O3R8B5A;error 9013");
    CHECK(play(whole, "PLAY", "ErrorMode(@off)") == start + "CLOSE Z6O3R8B5A;0");
    CHECK(play(whole, "OPEN", "ErrorMode(@off)") == open + "0");
}

TEST_CASE("system/media: which sound a name stands for") {
    static std::string played;
    const Restore seam(PlaySoundEntry, [](const char* sound, UINT flags) WINAPI -> BOOL {
        played = Format("%s %u", sound, flags);
        return FALSE;
    });
    LinkedInterpreter script;
    script.Context().Settings.LogMode = 0;
    RegSetValueA(HKEY_CURRENT_USER, "AppEvents\\Schemes\\Apps\\.Default\\ZorEvent\\.Current", REG_SZ, "", 0);
    const auto play = [&](const char* name, int32_t flags) {
        played = "silence";
        CHECK(PlayEventSound(script.Context(), name, flags) == 1);
        return LowerCased(played);
    };
    CHECK(play("ZorEvent", kDialogSoundFlags) == "zorevent 3");
    CHECK(play("win.ini", SND_LOOP | SND_MEMORY) == "c:\\windows\\win.ini 9");
    CHECK(play("Unknown", 0) == "systemdefault 0");
    CHECK(play("Unknown", kDialogSoundFlags) == "silence");
}

}  // namespace
}  // namespace zor
