#include "app/application.h"

#include "app/open_program_window.h"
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
    aboutBox_.reset();
    reviewWindow_.reset();
    soundsWindow_.reset();
    voiceWindow_.reset();
    environmentWindow_.reset();
    dataEntryWindow_.reset();
    mainWindow_.reset();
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
            if (mainWindow_) mainWindow_->model().notice(mainWindow_->model().message(MessageId::NoAudioOutput) + " " + errorText(error, core_.app.languagebase));
        }
    } else {
        audio_ = std::move(device);
        if (espeak_) espeak_->attach(*audio_);
        soundPort_ = std::make_unique<MixSoundPort>(*audio_);
        runReportingErrors(host_, core_.app.languagebase, [this] { core_.waves.attach(*soundPort_); });
        // A sound server that answered only after the window came up silent: the caption tells the
        // user that the program now speaks, unless a run or a dialog has the user's ear.
        if (!afterAudio_ && firstWordsSaid_ && !mainWindow_->model().running() && !QApplication::activeModalWidget())
            core_.announcer.announce({mainWindow_->model().caption()});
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
    QTimer::singleShot(kAudioWaitMs, mainWindow_.get(), [this] {
        if (afterAudio_) std::exchange(afterAudio_, nullptr)();
    });
}

void Application::run()
{
    // A Start right after the window came up: what the program says first is heard.
    if (audioStart_) audioStart_->waitSettled(kAudioWaitMs);
    const std::string& program = mainWindow_->model().loadedProgram();
    if (program.empty()) {
        runBuiltInProgram(core_.runtime, core_.runtimeState, core_.deviceSounds, *dataEntryWindow_, host_,
                          core_.app.languagebase);
        return;
    }
    RuntimeMachine machine(core_.runtime, core_.runtimeState, core_.deviceSounds, *dataEntryWindow_, host_,
                           core_.app.languagebase, {&core_.dataFile, &mainWindow_->heldKeys()});
    basic::runProgramFile(program, machine, core_.app.languagebase);
}

void Application::openClick()
{
    mainWindow_->model().prepareOpen();
    basic::ProgramList list(core_.speech, core_.app.languagebase);
    OpenProgramWindow dialog(list, TResourceLocalizer::GetString(core_.app.languagebase, MessageId::OpenProgramCaption), mainWindow_.get());
    const std::string path = dialog.choose(core_.places.programsFolder);
    if (path.empty()) return;
    mainWindow_->loadProgram(path);
    list.announceLoaded(path);
}

void Application::loadProgram(const std::string& path)
{
    mainWindow_->loadProgram(path);
}

void Application::aboutClick()
{
    aboutBox_->exec();
}

void Application::environmentClick()
{
    environmentWindow_->environmentClick(host_);
}

void Application::voiceClick()
{
    core_.voiceModel.voiceClick(*voiceWindow_, mainWindow_->model().caption());
}

void Application::soundsClick()
{
    core_.soundsModel.soundsClick(*soundsWindow_, *this);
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
    mainWindow_->model().menu()[MenuItem::Voice].enabled = enabled;
    mainWindow_->model().showMenu();
}

void Application::openvirtualscreen()
{
    core_.review.openvirtualscreen();
}

void Application::saveAndEnd()
{
    if (!runReportingErrors(host_, core_.app.languagebase, [this] { mainWindow_->model().saveBeforeEnd(); })) return;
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
    if (!mainWindow_) return;
    // The next Start runs it, as after Program > Open.
    if (!program.isEmpty()) mainWindow_->loadProgram(program.toStdString());
    mainWindow_->setWindowState(mainWindow_->windowState() & ~Qt::WindowMinimized);
    mainWindow_->show();
    // A dialog open over the window keeps the focus.
    QWidget* front = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : mainWindow_.get();
    front->raise();
    front->activateWindow();
    runReportingErrors(host_, core_.app.languagebase, [this] { mainWindow_->model().sayStartedAgain(); });
}

void Application::showMainWindow()
{
    host_.messageBoxes().setMainWindow(mainWindow_.get());
    mainWindow_->show();
    MainWindowModel& model = mainWindow_->model();
    const int base = core_.app.languagebase;
    if (sharedFolderReason_) {
        logError(inEnglish(*sharedFolderReason_));
        model.notice(model.message(MessageId::FolderInUse) + " " + localized(base, *sharedFolderReason_));
    }
    if (!lockTakenFrom_.empty()) model.notice(localized(base, {MessageId::LockTakenOver, {lockTakenFrom_}}));
    model.windowShown();
    // The boxes wait for the event loop, the window on screen and the desktop's word on a screen
    // reader; then, without one, the caption is said so that the user knows the program is ready.
    QTimer::singleShot(0, mainWindow_.get(), [this] {
        readerWatch_.whenKnown([this] {
            afterAudioSettles([this] {
                firstWordsSaid_ = true;
                host_.messageBoxes().showHeld();
                core_.announcer.announce({mainWindow_->model().caption()});
            });
        });
    });
}

bool Application::createWindows()
{
    mainWindow_ = std::make_unique<MainWindow>(core_, *this, *this, *this);
    toneTimer_.attach(mainWindow_->Timer());
    if (!mainWindow_->FormCreate(QCoreApplication::applicationFilePath().toStdString())) return false;
    dataEntryWindow_ = std::make_unique<DataEntryWindow>(core_.dataEntry, *this, mainWindow_.get());
    // The braille keyboard's switch works in the data entry dialog too, where a braille typist
    // first needs it.
    dataEntryWindow_->addAction(mainWindow_->action(MenuItem::BrailleKeyboard));
    environmentWindow_ = std::make_unique<EnvironmentWindow>(core_.app, core_.settings, core_.reader, core_.announcer, mainWindow_.get());
    core_.voiceModel.attach(this);
    voiceWindow_ = std::make_unique<VoiceWindow>(core_.voiceModel, mainWindow_.get());
    soundsWindow_ = std::make_unique<SoundsWindow>(core_.soundsModel, mainWindow_.get());
    reviewWindow_ = std::make_unique<ReviewWindow>(core_.review, mainWindow_.get());
    aboutBox_ = std::make_unique<AboutBox>(core_.app.languagebase, mainWindow_.get());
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
