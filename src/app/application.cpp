#include "app/application.h"

#include "app/open_program_dialog.h"
#include "basic/basic_program.h"
#include "basic/program_list.h"
#include "common/installed_places.h"
#include "messages/resource_localizer.h"
#include "messages/user_error.h"
#include "program/runtime_machine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <unistd.h>

namespace tarvika {

namespace {

// How long the first things said, and Start, wait for an audio output that is still opening; a
// sound server that does not answer by then leaves the screen alone until it does.
constexpr int kAudioWaitMs = 3000;
// "The lock that a copy of the program on the computer %1 left in this folder was old ..."
constexpr int kLockTakenOverMessage = 143;

}  // namespace

Application::Application()
    : core_(host_, toneTimer_, choosePlaces(QCoreApplication::applicationFilePath().toStdString(), std::getenv))
{
    if (const char* path = std::getenv("TARVIKA_SPEECH_LOG")) {
        speechLog_ = std::make_unique<SpeechLog>(path);
        core_.speechState.log = speechLog_.get();
    }
    host_.messageBoxes().setListener(&messageBoxVoice_);
    // The desktop's answer arrives while the windows are made.
    readerWatch_.start();
}

Application::~Application()
{
    audioStart_.reset();
    closeSystemVoice();
    // Windows first: they hold references into the state below.
    aboutbox_.reset();
    form6_.reset();
    form5_.reset();
    form4_.reset();
    form3_.reset();
    form2_.reset();
    form1_.reset();
    releaseSound();
    host_.messageBoxes().setListener(nullptr);
    core_.speechState.log = nullptr;
}

void Application::setupSpeechEngine()
{
    core_.engine.setup(nullptr);
    espeak_.reset();
    // The voices are there at once; the engine speaks once the audio has opened.
    espeak_ = std::make_unique<EspeakEngine>(host_, audio_.get());
    core_.engine.setup(espeak_.get());
    if (!audio_ && !audioStart_)
        audioStart_ = std::make_unique<AudioStart>(
            host_, [this](std::unique_ptr<AudioDevice> device, std::exception_ptr failure) {
                audioOpened(std::move(device), failure);
            });
}

SoundPort* Application::openSoundDevice()
{
    // Until the audio has opened the sound bank stays silent; it is bound then.
    return soundPort_.get();
}

void Application::audioOpened(std::unique_ptr<AudioDevice> device, std::exception_ptr failure)
{
    if (!device) {
        // Without an audio output the program runs with the screen alone.
        try {
            if (failure) std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            logError(error.what());
            if (form1_) form1_->frame().notice(form1_->frame().message(52) + " " + errorText(error, core_.app.languagebase));
        }
    } else {
        audio_ = std::move(device);
        if (espeak_) espeak_->attach(*audio_);
        soundPort_ = std::make_unique<MixSoundPort>(*audio_);
        runReportingErrors(host_, core_.app.languagebase, [this] { core_.waves.attach(*soundPort_); });
        // A sound server that answered only after the window came up silent: the caption tells the
        // user that the program now speaks, unless a run or a dialog has the user's ear.
        if (!afterAudio_ && firstWordsSaid_ && !form1_->frame().running() && !QApplication::activeModalWidget())
            core_.announcer.announce({form1_->frame().caption()});
    }
    if (afterAudio_) std::exchange(afterAudio_, nullptr)();
}

void Application::afterAudioSettles(std::function<void()> then)
{
    if (!audioStart_ || audioStart_->settled()) {
        then();
        return;
    }
    afterAudio_ = std::move(then);
    QTimer::singleShot(kAudioWaitMs, form1_.get(), [this] {
        if (afterAudio_) std::exchange(afterAudio_, nullptr)();
    });
}

void Application::run()
{
    // A Start right after the window came up: what the program says first is heard.
    if (audioStart_) audioStart_->waitSettled(kAudioWaitMs);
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
    form1_->frame().prepareOpen();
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

void Application::closeSystemVoice()
{
    core_.speech.connectSystemVoice(nullptr);
    systemVoice_.reset();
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
        showErrorIn(host_, core_.app.languagebase, error);
        return;
    }
    releaseSound();
    endProcess();
}

void Application::releaseSound()
{
    // An audio output still opening is not taken any more.
    audioStart_.reset();
    // Everything that plays on the device goes before the device.
    core_.waves.clear();
    soundPort_.reset();
    core_.engine.setup(nullptr);
    espeak_.reset();
    audio_.reset();
}

void Application::endProcess()
{
    // The service would otherwise go on reading what this program queued.
    closeSystemVoice();
    singleCopy_.reset();  // frees the user's folder for the next start
    std::_Exit(0);
}

bool Application::claimUserFolder(const std::string& program)
{
    singleCopy_ = std::make_unique<SingleCopy>(core_.places.userFolder);
    switch (singleCopy_->claim(QString::fromStdString(program))) {
    case SingleCopy::Claim::Owner:
        lockTakenFrom_ = singleCopy_->tookOverFrom();
        QObject::connect(singleCopy_.get(), &SingleCopy::startedAgain, singleCopy_.get(),
                         [this](const QString& path) { startedAgain(path); });
        return true;
    case SingleCopy::Claim::HandedOver: return false;
    case SingleCopy::Claim::Shared:
        core_.app.ramimageowned = false;
        sharedFolderReason_ = singleCopy_->reason();
        return true;
    case SingleCopy::Claim::Unguarded: break;
    }
    return true;
}

void Application::startedAgain(const QString& program)
{
    if (!form1_) return;
    // The next Start runs it, as after Program > Open.
    if (!program.isEmpty()) form1_->loadProgram(program.toStdString());
    form1_->setWindowState(form1_->windowState() & ~Qt::WindowMinimized);
    form1_->show();
    // A dialog open over the window keeps the focus.
    QWidget* front = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : form1_.get();
    front->raise();
    front->activateWindow();
    runReportingErrors(host_, core_.app.languagebase, [this] { form1_->frame().sayStartedAgain(); });
}

void Application::showMainWindow()
{
    host_.messageBoxes().setMainWindow(form1_.get());
    form1_->show();
    MainFrame& frame = form1_->frame();
    const int base = core_.app.languagebase;
    if (sharedFolderReason_) {
        logError(inEnglish(*sharedFolderReason_));
        frame.notice(frame.message(54) + " " + localized(base, *sharedFolderReason_));
    }
    if (!lockTakenFrom_.empty()) frame.notice(localized(base, {kLockTakenOverMessage, {lockTakenFrom_}}));
    frame.windowShown();
    // The boxes wait for the event loop, the window on screen and the desktop's word on a screen
    // reader; then, without one, the caption is said so that the user knows the program is ready.
    QTimer::singleShot(0, form1_.get(), [this] {
        readerWatch_.whenKnown([this] {
            afterAudioSettles([this] {
                firstWordsSaid_ = true;
                host_.messageBoxes().showHeld();
                core_.announcer.announce({form1_->frame().caption()});
            });
        });
    });
}

bool Application::createWindows()
{
    form1_ = std::make_unique<TForm1>(core_, *this, *this, *this);
    toneTimer_.attach(form1_->Timer());
    if (!form1_->FormCreate(QCoreApplication::applicationFilePath().toStdString())) return false;
    form2_ = std::make_unique<TForm2>(core_.dataEntry, *this, form1_.get());
    // The braille keyboard's switch works in the data entry dialog too, where a braille typist
    // first needs it.
    form2_->addAction(form1_->action(MenuItem::braillekeyboarditem));
    form3_ = std::make_unique<TForm3>(core_.app, core_.settings, core_.reader, core_.announcer, form1_.get());
    core_.voiceDialog.attach(this);
    form4_ = std::make_unique<TForm4>(core_.voiceDialog, form1_.get());
    form5_ = std::make_unique<TForm5>(core_.soundsDialog, form1_.get());
    form6_ = std::make_unique<TForm6>(core_.review, form1_.get());
    aboutbox_ = std::make_unique<TAboutbox>(core_.app.languagebase, form1_.get());
    return true;
}

void Application::showHeldMessages()
{
    bool shown = false;
    QEventLoop waiting;
    readerWatch_.whenKnown([&] {
        host_.messageBoxes().showHeld();
        shown = true;
        waiting.quit();
    });
    if (!shown) waiting.exec();
}

}  // namespace tarvika
