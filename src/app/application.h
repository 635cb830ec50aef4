#pragma once

#include "app/app_windows.h"
#include "app/core.h"
#include "app/frame_ports.h"
#include "app/qt_tone_timer.h"
#include "app/taboutbox.h"
#include "app/tform1.h"
#include "app/tform3.h"
#include "host/qt_host.h"
#include "input/data_entry/program_end.h"
#include "input/tform2.h"
#include "review/tform6.h"
#include "audio/openal/audio_device.h"
#include "sound/output/openal_sound_port.h"
#include "sound/tform5.h"
#include "speech/espeak/espeak_engine.h"
#include "speech/speechd/speechd_voice.h"
#include "speech/tform4.h"

#include <memory>

namespace tarvika {

// Owns the process-wide state, the engines and the seven windows, and gives the main window what
// it asks of the rest of the application.
class Application final : public EngineSetup,
                          public BuiltInProgram,
                          public AppWindows,
                          public ProgramEnd,
                          public SystemVoiceConnector,
                          public ProgramStop,
                          public VoiceCommandItem {
public:
    Application();
    ~Application() override;

    // Creates the windows in their order; the main window's creation runs the start-up steps.
    // False when the process must end at once.
    bool createWindows();
    TForm1& mainWindow() { return *form1_; }

    void setupSpeechEngine() override;
    SoundPort* openSoundDevice() override;
    void run() override;
    void aboutsubmenuClick() override;
    void environmentsubmenuClick() override;
    void VoicesubmenuClick() override;
    void soundssubmenuClick() override;
    void opensubmenuClick() override;
    // The program named on the command line, loaded before the window shows.
    void loadProgram(const std::string& path);
    SystemVoice& connectSystemVoice() override;
    void stopProgram() override;
    void enableVoiceCommand(bool enabled) override;
    void openvirtualscreen() override;
    void releaseSound() override;
    void saveAndEnd() override;
    void endProcess() override;

private:
    // The audio output, its feeding thread raised above ordinary work where the desktop allows.
    void openAudio();

    QtHost host_;
    QtToneTimer toneTimer_;
    Core core_;

    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<EspeakEngine> espeak_;
    std::unique_ptr<OpenAlSoundPort> soundPort_;
    std::unique_ptr<SpeechdVoice> systemVoice_;

    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
    std::unique_ptr<TForm3> form3_;
    std::unique_ptr<TForm4> form4_;
    std::unique_ptr<TForm5> form5_;
    std::unique_ptr<TForm6> form6_;
    std::unique_ptr<TAboutbox> aboutbox_;
};

}  // namespace tarvika
