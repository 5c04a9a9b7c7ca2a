// Wave sounds and the master volume.
#include "base/system_limits.h"
#include "engine/builtin.h"
#include "interaction/event_sound.h"
#include "system/media/messages.h"

namespace zor {
namespace {

constexpr int32_t kOnlyAsk = -1, kLoudest = 100;
constexpr double kFullScale = 65535;

/// The id of the speakers' volume control; nothing, with the error stored, when there is none.
std::optional<DWORD> FindVolumeControl(InterpreterContext& context, HMIXEROBJ mixer) {
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    if (mixerGetLineInfoA(mixer, &line, MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR) {
        context.Fail(Error::MixerLineFailed);
        return std::nullopt;
    }

    MIXERCONTROLA control{};
    MIXERLINECONTROLSA query{};
    query.cbStruct = sizeof query;
    query.dwLineID = line.dwLineID;
    query.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    query.cControls = 1;
    query.cbmxctrl = control.cbStruct = sizeof control;
    query.pamxctrl = &control;
    if (mixerGetLineControlsA(mixer, &query, MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR) {
        context.Fail(Error::MixerControlsFailed);
        return std::nullopt;
    }
    return control.dwControlID;
}

int32_t DoSoundVolume(InterpreterContext& context, int32_t level) {
    if (level < kOnlyAsk || level > kLoudest) return context.Fail(Error::BadVolumeLevel);
    Owned<HMIXER, mixerClose> device;
    if (mixerOpen(device.put(), 0, 0, 0, 0) != MMSYSERR_NOERROR) return context.Fail(Error::MixerOpenFailed);
    const auto mixer = reinterpret_cast<HMIXEROBJ>(device.get());
    const auto control = FindVolumeControl(context, mixer);
    if (!control) return 0;

    MIXERCONTROLDETAILS_UNSIGNED volume{};
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof details;
    details.dwControlID = *control;
    details.cChannels = 1;
    details.cbDetails = sizeof volume;
    details.paDetails = &volume;
    if (mixerGetControlDetailsA(mixer, &details, MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
        return context.Fail(Error::MixerReadFailed);
    const auto previous = static_cast<int32_t>((volume.dwValue + 0.5) * kLoudest / kFullScale);
    if (level == kOnlyAsk) return previous;

    volume.dwValue = static_cast<DWORD>(level * (kFullScale / kLoudest) + 0.5);
    if (mixerSetControlDetails(mixer, &details, MIXER_SETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR)
        return context.Fail(Error::MixerWriteFailed);
    return previous;
}

/// A name longer than a path names no event and no file, and is answered as such a name is.
int32_t DoPlayWaveForm(InterpreterContext& context, Text<char> name, int32_t flags) {
    if (name.size() <= kMaxPath) return PlayEventSound(context, name, flags);
    if (flags == kDialogSoundFlags) return !context.Settings.LogMode;
    return PlayEventSound(context, "SystemDefault", flags);
}

}  // namespace

BUILTIN(PlayWaveForm, Bind<DoPlayWaveForm>);
BUILTIN(SoundVolume, Bind<DoSoundVolume>);

}  // namespace zor
