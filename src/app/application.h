#pragma once

#include "app/app_windows.h"
#include "app/audio_start.h"
#include "app/core.h"
#include "app/main_window_ports.h"
#include "app/message_box_voice.h"
#include "app/qt_tone_timer.h"
#include "app/single_copy.h"
#include "app/about_box.h"
#include "app/main_window.h"
#include "app/environment_window.h"
#include "host/qt_host.h"
#include "host/qt_screen_reader_watch.h"
#include "input/data_entry/program_end.h"
#include "input/data_entry_window.h"
#include "review/review_window.h"
#include "audio/mix/audio_device.h"
#include "sound/output/mix_sound_port.h"
#include "sound/sounds_window.h"
#include "speech/espeak/espeak_engine.h"
#include "speech/speechd/speechd_voice.h"
#include "speech/speech_log.h"
#include "speech/voice_window.h"

#include <memory>
#include <optional>

namespace tarvika {

// Owns the process-wide state, the engines and the seven windows, and gives the main window what
// it asks of the rest of the application.
class Application final : public EngineSetup,
                          public BuiltInProgram,
                          public AppWindows,
                          public ProgramEnd,
                          public SystemVoiceConnector,
                          public VoiceCommandItem {
public:
    Application();
    ~Application() override;

    // Makes this copy the one that uses the user's folder. False when a copy already running
    // there has come forward instead (and loaded `program`, when one is named): this one must end
    // without a window.
    bool claimUserFolder(const std::string& program);
    // Creates the windows in their order; the main window's creation runs the start-up steps.
    // False when the process must end at once (after showHeldMessages()).
    bool createWindows();
    // Shows the main window; then, once it is known whether a screen reader runs, what the
    // start-up had to say, and without a screen reader the window's caption.
    void showMainWindow();
    // The program ends before its main window appears: the boxes kept so far are shown alone, once
    // it is known whether a screen reader reads them.
    void showHeldMessages();

    void setupSpeechEngine() override;
    SoundPort* openSoundDevice() override;
    void run() override;
    void aboutClick() override;
    void environmentClick() override;
    void voiceClick() override;
    void soundsClick() override;
    void openClick() override;
    // The program named on the command line, loaded before the window shows.
    void loadProgram(const std::string& path);
    SystemVoice& connectSystemVoice() override;
    void enableVoiceCommand(bool enabled) override;
    void openvirtualscreen() override;
    void releaseSound() override;
    void saveAndEnd() override;
    void endProcess() override;

private:
    // What the opening of the audio came to: the engine and the sound bank play from now on, or
    // one box says why there is no audio.
    void audioOpened(std::unique_ptr<AudioDevice> device, std::exception_ptr failure);
    // Runs `then` once the audio has opened or failed, a few seconds at the latest, so that the
    // first things said are heard.
    void afterAudioSettles(std::function<void()> then);
    // A later copy was started: bring the window forward, load the program it named, say so.
    void startedAgain(const QString& program);
    // Cancels what the speech service still has of this program and closes the connection.
    void closeSystemVoice();

    QtHost host_;
    QtToneTimer toneTimer_;
    Core core_;
    // Set by the environment: what the program says is recorded there (for tests beside a screen
    // reader).
    std::unique_ptr<SpeechLog> speechLog_;
    MessageBoxVoice messageBoxVoice_{core_.announcer};
    ScreenReaderWatch readerWatch_{core_.reader};

    std::unique_ptr<AudioStart> audioStart_;
    std::function<void()> afterAudio_;
    bool firstWordsSaid_ = false;  // the held boxes and the caption have had their turn
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<EspeakEngine> espeak_;
    std::unique_ptr<MixSoundPort> soundPort_;
    std::unique_ptr<SpeechdVoice> systemVoice_;
    std::unique_ptr<SingleCopy> singleCopy_;
    std::optional<LocalText> sharedFolderReason_;  // set when another running copy owns the saved game
    std::string lockTakenFrom_;  // the computer whose stale lock gave way to this copy

    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<DataEntryWindow> dataEntryWindow_;
    std::unique_ptr<EnvironmentWindow> environmentWindow_;
    std::unique_ptr<VoiceWindow> voiceWindow_;
    std::unique_ptr<SoundsWindow> soundsWindow_;
    std::unique_ptr<ReviewWindow> reviewWindow_;
    std::unique_ptr<AboutBox> aboutBox_;
};

}  // namespace tarvika
