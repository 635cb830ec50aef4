#pragma once

#include "settings/settings.h"
#include "common/track_bar.h"
#include "host/host.h"
#include "host/screen_reader.h"
#include "host/modal_dialog.h"
#include "messages/message_id.h"
#include "speech/engine_binding.h"
#include "speech/speech.h"
#include "speech/system_voice.h"

#include <array>
#include <string>
#include <vector>

namespace tarvika {

enum class VoiceTrack { Pitch, Speed, Volume };

// What the voice dialog works with.
struct VoiceModelServices {
    SpeechState& state;
    EngineBinding& engine;
    Speech& speech;
    const Settings& settings;
    const int& languagebase;
    Host& host;
    // A screen reader present reads the dialog's captions, controls and values itself.
    const ScreenReader& reader;
};

// The voice dialog's rules, free of any window system: the engine's voice list, the three track
// bars and their labels, what each control says when it gets the focus, the stored voice, and the
// Voice command. The Qt dialog shows this state and reports the user's acts. Runs on the UI thread.
class VoiceModel {
public:
    explicit VoiceModel(VoiceModelServices services);

    // The system voice; until attached there is none to connect.
    void attach(SystemVoiceConnector* connector);

    // The dialog's creation: sets the captions, reads voiceallowed and lists the voices.
    void FormCreate();
    void FormActivate();
    void FormClose();
    // Whether the dialog is the active window; the view reports it.
    void setActive(bool active) { active_ = active; }
    bool active() const { return active_; }

    // Focus handlers.
    void voicelistEnter();
    void trackEnter(VoiceTrack track);
    void choosevoicebitbtnEnter();
    void closebitbtnEnter();
    // The user chose the list entry at `index`, or moved a track bar.
    void pickVoice(int index);
    void moveTrack(VoiceTrack track, int position);

    // Lists the engine's voices, chooses "Jakub" or the first one and fetches it.
    void fillvoicelist();
    // Fetches the mode of the chosen entry; in the active dialog also cuts speech and says its name.
    void voicelistClick();
    // Makes the fetched voice the speaking one and shows its attribute ranges.
    void selectvoice();
    void savevoicesettings();
    // Restores the stored voice and values. A stored voice that is not installed (removed by an
    // update, a damaged line) is told once a run of the program, and the list's default voice
    // speaks instead; the file keeps its line until the user chooses a voice.
    void loadvoicesettings();
    // The engine's voice ready to speak (Start, the system voice lost, the Voice command): the
    // stored one; without one the list's default, which Start stores (`storeDefault`). Nothing
    // happens without an engine or while voice output is not allowed.
    void prepareEngineVoice(bool storeDefault = true);
    // Lets the engine speak before any command has set it up: makes the stored voice with its
    // values (or, when none is stored or it is not installed, the list's chosen voice) the speaking
    // one, without counting as the set-up that Start and the Voice command do and store. Nothing
    // happens when voice output is not allowed or the engine already speaks.
    void prepareSpeakingVoice();

    // The Voice command; `mainCaption` is spoken when the dialog is cancelled.
    void voiceClick(ModalDialog& window, const std::string& mainCaption);

    // Where the dialog's errors are shown.
    Host& host() { return s_.host; }
    int languagebase() const { return s_.languagebase; }

    // True once the system voice is connected.
    bool systemVoiceConnected() const { return s_.speech.systemVoiceConnected(); }
    // Connects the system voice when it is not yet: called where the system voice is wanted (a
    // stored choice of it at start, switching it on). Throws with the service's reason when it
    // cannot be reached.
    void connectSystemVoice();

    const std::vector<std::string>& voicelist() const { return voicelist_; }
    // The list's entries as shown: UTF-8, spelt as the engine spells them.
    const std::vector<std::string>& voicetitles() const { return voicetitles_; }
    // -1 when no entry is chosen.
    int itemIndex() const { return itemIndex_; }
    std::string chosenEntry() const;
    const TrackBar& track(VoiceTrack track) const { return tracks_[index(track)]; }
    bool labelEnabled(VoiceTrack track) const { return labelsEnabled_[index(track)]; }

    // Captions as the dialog's creation set them: the dialog, the list's label, the three track
    // bars' labels, the two buttons.
    const std::string& caption() const { return captions_.dialog; }
    const std::string& voicestatic() const { return captions_.voice; }
    const std::string& trackCaption(VoiceTrack track) const { return captions_.tracks[index(track)]; }
    const std::string& choosevoicebitbtn() const { return captions_.choose; }
    const std::string& closebitbtn() const { return captions_.close; }

private:
    static std::size_t index(VoiceTrack track) { return static_cast<std::size_t>(track); }
    std::string message(MessageId id) const;
    TrackBar& bar(VoiceTrack track) { return tracks_[index(track)]; }
    // Runs the change handler when `changed`.
    void changed(VoiceTrack track, bool changed);
    void trackChange(VoiceTrack track);
    void showRange(VoiceTrack track, std::int32_t lowest, std::int32_t highest, std::int32_t current);
    void resetIfActive();
    int storedEntry(const std::string& person) const;
    // "Jakub" when the list has it, otherwise the first entry; -1 for an empty list.
    int defaultEntry() const;
    // The stored positions, each through its change handler.
    void restoreTracks(const VoiceSettings& stored);
    // Without a screen reader the dialog speaks its controls itself.
    bool speaksControls() const { return !s_.reader.present(); }

    VoiceModelServices s_;
    SystemVoiceConnector* connector_ = nullptr;
    bool missingVoiceTold_ = false;

    struct Captions {
        std::string dialog, voice, choose, close;
        std::array<std::string, 3> tracks;
    } captions_;
    std::vector<std::string> voicelist_;
    std::vector<std::string> voicetitles_;
    int itemIndex_ = -1;
    std::array<TrackBar, 3> tracks_{};
    std::array<bool, 3> labelsEnabled_{};
    bool activated_ = false;
    bool active_ = false;
};

}  // namespace tarvika
