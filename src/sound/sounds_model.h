#pragma once

#include "settings/settings.h"
#include "common/track_bar.h"
#include "host/host.h"
#include "host/modal_dialog.h"
#include "sound/device_sounds.h"
#include "sound/sound_state.h"
#include "speech/announcer.h"
#include "speech/voice_model.h"

#include <string>

namespace tarvika {

// The main window's Voice command, which the Sounds command enables or disables.
class VoiceCommandItem {
public:
    virtual ~VoiceCommandItem() = default;
    virtual void enableVoiceCommand(bool enabled) = 0;
};

// What the sounds dialog works with.
struct SoundsModelServices {
    SpeechState& speech;
    SoundState& sound;
    const bool& braillemode;
    DeviceSounds& sounds;
    EngineBinding& engine;
    VoiceModel& voice;
    const Settings& settings;
    const int& languagebase;
    Host& host;
    // Reads the dialog to a user without a screen reader.
    Announcer& announcer;
};

// The dialog's controls, in their tab order.
enum class SoundsControl { Voice, DeviceSounds, Volume, Ok, Cancel };

// The sounds dialog's rules, free of any window system: voice output allowed, device sounds on,
// and their volume with a preview. The volume applies at once; the switches only on OK.
class SoundsModel {
public:
    explicit SoundsModel(SoundsModelServices services) : s_(services) {}

    // Sets the captions.
    void FormCreate();
    // Whether the dialog is the active window; the view reports it.
    void setActive(bool active) { active_ = active; }
    // The dialog became the active window with the focus on `focused`, or the focus moved to
    // `control` inside it: without a screen reader the caption and the control are said.
    void FormActivate(SoundsControl focused);
    void controlEntered(SoundsControl control);

    // The user's acts on the controls.
    void voicecheckboxClick(bool checked);
    void tarvikasoundschkClick(bool checked);
    // The user checked or cleared a box: without a screen reader its new state is said.
    void userToggled(SoundsControl box);
    void moveVolume(int position);

    // The Sounds command. Errors raised while a voice is selected end it before anything is stored.
    void soundsClick(ModalDialog& window, VoiceCommandItem& voiceCommand);

    // Where the dialog's errors are shown.
    Host& host() { return s_.host; }
    int languagebase() const { return s_.languagebase; }

    bool voicecheckbox() const { return voicecheckbox_; }
    bool tarvikasoundschk() const { return tarvikasoundschk_; }
    const TrackBar& sndvoltrackbar() const { return sndvoltrackbar_; }

    const std::string& caption() const { return captions_.dialog; }
    const std::string& voicecheckboxCaption() const { return captions_.voice; }
    const std::string& tarvikasoundschkCaption() const { return captions_.sounds; }
    const std::string& sndvolstatic() const { return captions_.volume; }
    const std::string& okbitbtn() const { return captions_.ok; }
    const std::string& cancelbitbtn() const { return captions_.cancel; }

    // The volume in hundredths of a decibel that a track bar position stands for, and back.
    static std::int32_t volumeAt(int position) { return position * 100 - 10000; }
    // Computed wide enough for any stored volume; the track bar then holds it within its range.
    static int positionOf(std::int32_t volume) { return static_cast<int>((std::int64_t{volume} + 10000) / 100); }

    // A control as it is said: its caption and, for a box or the track bar, its value.
    std::string spoken(SoundsControl control) const;

private:
    void setTarvikasounds(bool checked);
    void sndvoltrackbarChange();

    SoundsModelServices s_;
    struct {
        std::string dialog, voice, sounds, volume, ok, cancel, checked, unchecked;
    } captions_;
    bool voicecheckbox_ = false;
    bool tarvikasoundschk_ = false;
    TrackBar sndvoltrackbar_{0, 100};
    bool active_ = false;
};

}  // namespace tarvika
