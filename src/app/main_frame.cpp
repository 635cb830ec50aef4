#include "app/main_frame.h"

#include "app/messages/resource_localizer.h"
#include "app/window_caption.h"
#include "runtime/io_error.h"
#include "sound/bank/sound_bank_file.h"

#include <cerrno>
#include <exception>
#include <unistd.h>

namespace tarvika {

namespace {

constexpr MenuItem kRunLockedItems[] = {MenuItem::Startsubmenu,       MenuItem::soundssubmenu,
                                        MenuItem::environmentsubmenu, MenuItem::Voicesubmenu,
                                        MenuItem::usesapi5submenu,    MenuItem::helpmenu};

constexpr const char* kDataFile = "data.dta";
constexpr const char* kSoundBank = "sounds.dat";

}  // namespace

void runReportingErrors(Host& host, const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& error) {
        host.showError(error.what());
    }
}

MainFrame::MainFrame(FrameServices services, FrameShell shell, std::function<void()> program)
    : s_(services), shell_(std::move(shell)), program_(std::move(program))
{
}

MainFrame::~MainFrame()
{
    closeDatafile();
}

std::string MainFrame::message(int number) const
{
    return TResourceLocalizer::GetString(s_.app.languagebase, number);
}

std::string MainFrame::FormCreate(const std::string& executablePath, const StartupHooks& hooks)
{
    s_.app.languagebase = s_.settings.loadlanguage();
    const std::string caption = windowCaption(executablePath, message(1));
    if (shell_.setCaptions) shell_.setCaptions();
    runReportingErrors(s_.host, [&] {
        s_.runtimeState.screen.clear();

        s_.speech.voiceallowed = false;
        s_.speech.usesapi5 = false;
        s_.speech.engineready = false;
        s_.sound.tarvikasounds = true;
        s_.sound.sndvolume = 0;
        s_.input.braillemode = false;
        s_.app.programstarted = false;

        try {
            if (hooks.setupSpeechEngine) hooks.setupSpeechEngine();
        } catch (const std::exception&) {
            // Without an engine the program runs silent.
        }

        s_.settings.loadgeneralsettings(s_.speech, s_.sound, s_.input, menu_, s_.engine.available());

        const bool sapi5 = menu_[MenuItem::usesapi5submenu].checked;
        s_.speech.usesapi5 = sapi5;
        s_.speech.engineready = sapi5;
        menu_[MenuItem::Voicesubmenu].enabled = s_.speech.voiceallowed && !sapi5;
        mirrorMenu();

        s_.runtimeState.ramimage.clear();
        s_.runtimeState.ramimage.loadramimage();

        SoundPort* port = hooks.openSoundDevice ? hooks.openSoundDevice() : nullptr;
        if (::access(kSoundBank, F_OK) != 0) {
            s_.host.showMessage(message(42) + " " + kSoundBank);
            if (shell_.terminate) shell_.terminate();
            return;
        }
        s_.waves.load(loadSoundBankFile(kSoundBank), port);
    });
    return caption;
}

void MainFrame::mirrorMenu()
{
    if (shell_.menuChanged) shell_.menuChanged();
}

void MainFrame::setRunItemsEnabled(bool enabled)
{
    for (MenuItem item : kRunLockedItems) menu_[item].enabled = enabled;
    mirrorMenu();
}

void MainFrame::openDatafile()
{
    closeDatafile();
    datafile_ = std::fopen(kDataFile, "r");
    if (!datafile_ && errno != ENOENT) throw IoError(errno);
}

void MainFrame::closeDatafile()
{
    if (datafile_) std::fclose(datafile_);
    datafile_ = nullptr;
}

void MainFrame::StartsubmenuClick()
{
    setRunItemsEnabled(false);
    if (!menu_[MenuItem::usesapi5submenu].checked) {
        if (!s_.speech.engineready && s_.speech.voiceallowed) s_.engine.selectvoice();
    }
    openDatafile();
    s_.app.programstarted = true;
    s_.runtime.resetscreen();
    program_();
    s_.runtime.printtext(message(25), 0);
    closeDatafile();
    setRunItemsEnabled(true);
}

void MainFrame::exitsubmenuClick()
{
    s_.runtimeState.ramimage.saveramimage();
    if (!running()) {
        if (shell_.closeMainWindow) shell_.closeMainWindow();
        return;
    }
    if (shell_.releaseSound) shell_.releaseSound();
    if (shell_.terminate) shell_.terminate();
}

void MainFrame::FormClose()
{
    // The window closes even when the image cannot be written; the user has been told.
    runReportingErrors(s_.host, [&] { s_.runtimeState.ramimage.saveramimage(); });
    if (shell_.releaseSound) shell_.releaseSound();
    // A run inside this window must not go on with released objects.
    if (running() && shell_.terminate) shell_.terminate();
}

}  // namespace tarvika
