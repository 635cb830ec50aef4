#include "app/application.h"

#include "app/open_program_dialog.h"
#include "basic/basic_program.h"
#include "basic/program_list.h"
#include "common/installed_places.h"
#include "messages/resource_localizer.h"
#include "program/runtime_machine.h"
#include "sound/output/audio_output.h"
#include "audio/rtkit/audio_priority.h"

#include <QCoreApplication>

#include <cstdlib>
#include <unistd.h>

namespace tarvika {

Application::Application()
    : core_(host_, toneTimer_, choosePlaces(QCoreApplication::applicationFilePath().toStdString(), std::getenv))
{
}

Application::~Application()
{
    // Windows first: they hold references into the state below.
    aboutbox_.reset();
    form6_.reset();
    form5_.reset();
    form4_.reset();
    form3_.reset();
    form2_.reset();
    form1_.reset();
    releaseSound();
}

void Application::setupSpeechEngine()
{
    core_.engine.setup(nullptr);
    espeak_.reset();
    if (!audio_) {
        try {
            openAudio();
        } catch (const std::exception&) {
            return;
        }
    }
    espeak_ = std::make_unique<EspeakEngine>(host_, audio_.get());
    core_.engine.setup(espeak_.get());
}

void Application::openAudio()
{
    EspeakEngine::prepareLibrary();
    audio_ = openAudioOutput();
    RealtimeKit kit;
    raiseAudioPriority(*audio_, kit);
}

SoundPort* Application::openSoundDevice()
{
    if (!audio_) {
        try {
            openAudio();
        } catch (const std::exception&) {
            throw std::runtime_error("OpenAL cannot be initialized");
        }
    }
    soundPort_ = std::make_unique<OpenAlSoundPort>(*audio_);
    return soundPort_.get();
}

void Application::run()
{
    const std::string& program = form1_->frame().loadedProgram();
    if (program.empty()) {
        runBuiltInProgram(core_.runtime, core_.runtimeState, core_.deviceSounds, *form2_, host_,
                          core_.app.languagebase);
        return;
    }
    RuntimeMachine machine(core_.runtime, core_.runtimeState, core_.deviceSounds, *form2_, host_,
                           core_.app.languagebase, {&core_.dataFile, &form1_->heldKeys()});
    basic::runProgramFile(program, machine, core_.app.languagebase);
}

void Application::opensubmenuClick()
{
    basic::ProgramList list(core_.speech, core_.app.languagebase);
    OpenProgramDialog dialog(list, TResourceLocalizer::GetString(core_.app.languagebase, 96), form1_.get());
    const std::string path = dialog.choose(core_.places.programsFolder);
    if (path.empty()) return;
    form1_->loadProgram(path);
    list.announceLoaded(path);
}

void Application::loadProgram(const std::string& path)
{
    form1_->loadProgram(path);
}

void Application::aboutsubmenuClick()
{
    aboutbox_->exec();
}

void Application::environmentsubmenuClick()
{
    form3_->environmentsubmenuClick(host_);
}

void Application::VoicesubmenuClick()
{
    core_.voiceDialog.VoicesubmenuClick(*form4_, form1_->frame().caption());
}

void Application::soundssubmenuClick()
{
    core_.soundsDialog.soundssubmenuClick(*form5_, *this);
}

SystemVoice& Application::connectSystemVoice()
{
    // libspeechd starts the user's own speech-dispatcher when none runs; a daemon of root's is
    // never started.
    systemVoice_ = std::make_unique<SpeechdVoice>(host_, ::geteuid() != 0);
    return *systemVoice_;
}

void Application::stopProgram()
{
    endProcess();
}

void Application::enableVoiceCommand(bool enabled)
{
    form1_->frame().menu()[MenuItem::Voicesubmenu].enabled = enabled;
    form1_->frame().showMenu();
}

void Application::openvirtualscreen()
{
    core_.review.openvirtualscreen();
}

void Application::saveAndEnd()
{
    try {
        form1_->frame().saveBeforeEnd();
    } catch (const std::exception& error) {
        host_.showError(error.what());
        return;
    }
    releaseSound();
    endProcess();
}

void Application::releaseSound()
{
    // Everything that plays on the device goes before the device.
    core_.waves.clear();
    soundPort_.reset();
    core_.engine.setup(nullptr);
    espeak_.reset();
    audio_.reset();
}

void Application::endProcess()
{
    std::_Exit(0);
}

bool Application::createWindows()
{
    form1_ = std::make_unique<TForm1>(core_, *this, *this, *this);
    toneTimer_.attach(form1_->Timer());
    if (!form1_->FormCreate(QCoreApplication::applicationFilePath().toStdString())) return false;
    form2_ = std::make_unique<TForm2>(core_.dataEntry, *this, form1_.get());
    form3_ = std::make_unique<TForm3>(core_.app, core_.settings, form1_.get());
    core_.voiceDialog.attach(this, this);
    form4_ = std::make_unique<TForm4>(core_.voiceDialog, form1_.get());
    if (!core_.voiceDialog.systemVoiceConnected()) form1_->frame().systemVoiceUnavailable();
    form5_ = std::make_unique<TForm5>(core_.soundsDialog, form1_.get());
    form6_ = std::make_unique<TForm6>(core_.review, form1_.get());
    aboutbox_ = std::make_unique<TAboutbox>(core_.app.languagebase, form1_.get());
    return true;
}

}  // namespace tarvika
