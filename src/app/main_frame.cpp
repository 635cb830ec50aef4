/*
 * Carries out the main window's start-up, Start, voice switch, braille switch, saving and closing.
 * State shared with the rest of the program lives in core_, while menu_ holds what the menu should
 * show and goes to the view through showMenu() after a change. FormCreate comes first, because
 * message() and loadProgram() depend on the language and executable path it stores. The exit and
 * close steps release nothing themselves: they save the image and answer what the caller must do
 * next.
 */
#include "app/main_frame.h"

#include "messages/resource_localizer.h"
#include "app/window_caption.h"
#include "runtime/io_error.h"
#include "sound/bank/sound_bank_file.h"

#include <cerrno>
#include <exception>
#include <unistd.h>

namespace tarvika {

namespace {

// Exit and the braille keyboard item are not in this list, so both can still be chosen during a
// run. Disabling Start does double duty, since running() reads that flag.
constexpr MenuItem kRunLockedItems[] = {MenuItem::Startsubmenu,       MenuItem::opensubmenu,
                                        MenuItem::soundssubmenu,      MenuItem::environmentsubmenu,
                                        MenuItem::Voicesubmenu,       MenuItem::usesapi5submenu,
                                        MenuItem::helpmenu};

constexpr const char* kDataFile = "data.dta";
constexpr const char* kSoundBank = "sounds.dat";
constexpr const char* kRamImage = "ram.dat";
// The same braille table serves every language.
constexpr const char* kBrailleTable = "czech.ebt";

}  // namespace

// Only errors derived from std::exception are caught. Steps the command finished before the error
// stay done, and the caller goes on as after a normal return.
void runReportingErrors(Host& host, const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& error) {
        host.showError(error.what());
    }
}

MainFrame::MainFrame(Core& core, EngineSetup& engines, MenuView& view, BuiltInProgram& program)
    : core_(core), engines_(engines), view_(view), program_(program)
{
}

MainFrame::~MainFrame()
{
    // A Start that ends in an exception skips its own closing step, so the data file is closed
    // here at the latest.
    closeDatafile();
}

std::string MainFrame::message(int number) const
{
    return TResourceLocalizer::GetString(core_.app.languagebase, number);
}

StartupOutcome MainFrame::FormCreate(const std::string& executablePath)
{
    StartupOutcome outcome;
    // The language has to be known before the caption is built, because message(1) is looked up
    // from this base.
    core_.app.languagebase = core_.settings.loadlanguage();
    executablePath_ = executablePath;
    outcome.caption = windowCaption(executablePath, message(1));
    caption_ = outcome.caption;
    // An error in here drops the remaining steps, but FormCreate still returns its caption with
    // endProcess unchanged. A maintainer adding a step should place it with that in mind: whatever
    // follows a failing step does not happen.
    runReportingErrors(core_.host, [&] {
        core_.runtimeState.screen.clear();

        core_.speechState.voiceallowed = false;
        core_.speechState.usesapi5 = false;
        core_.speechState.engineready = false;
        core_.sound.tarvikasounds = true;
        core_.sound.sndvolume = 0;
        core_.input.braillemode = false;
        core_.app.programstarted = false;

        // The inner try keeps an engine failure local; otherwise it would reach the outer handler
        // and the saved image and sounds would not be loaded.
        try {
            engines_.setupSpeechEngine();
        } catch (const std::exception&) {
            // Without an engine the program runs silent.
        }

        GeneralSettings general;
        general.voiceallowed = core_.speechState.voiceallowed;
        general.tarvikasounds = core_.sound.tarvikasounds;
        general.sndvolume = core_.sound.sndvolume;
        general.braillekeys = core_.input.braillemode;
        // The values set so far go in as the starting values, and the engine is asked for its
        // availability only now, after its setup has been tried.
        general = core_.settings.loadgeneralsettings(general, core_.engine.available());
        core_.speechState.voiceallowed = general.voiceallowed;
        core_.sound.tarvikasounds = general.tarvikasounds;
        core_.sound.sndvolume = general.sndvolume;
        core_.input.braillemode = general.braillekeys;
        menu_[MenuItem::usesapi5submenu].checked = general.sapi5;
        menu_[MenuItem::braillekeyboarditem].checked = general.braillekeys;

        const bool sapi5 = menu_[MenuItem::usesapi5submenu].checked;
        core_.speechState.usesapi5 = sapi5;
        // The system voice counts as ready at once; without it the flag stays false, which later
        // makes Start choose a voice. With voice allowed and sapi5 off the Voice command is
        // enabled; with sapi5 on, or voice not allowed, it is disabled.
        core_.speechState.engineready = sapi5;
        menu_[MenuItem::Voicesubmenu].enabled = core_.speechState.voiceallowed && !sapi5;
        showMenu();

        core_.runtimeState.ramimage.clear();
        core_.runtimeState.ramimage.loadramimage(core_.places.userFile(kRamImage));
        // Reached only when loading did not throw. saveramimage() relies on this flag to tell a
        // loaded image from an empty one.
        core_.app.ramimageloaded = true;

        SoundPort* port = engines_.openSoundDevice();
        const std::string soundBank = core_.places.dataFile(kSoundBank);
        // F_OK tests only that the file exists; one that exists but cannot be loaded is left to
        // the loading step. The return leaves just the lambda, so the outcome still reaches the
        // caller with endProcess set.
        if (::access(soundBank.c_str(), F_OK) != 0) {
            core_.host.showMessage(message(42) + " " + kSoundBank);
            outcome.endProcess = true;
            return;
        }
        core_.waves.load(loadSoundBankFile(soundBank), port);

        loadbrailletable(core_.input.brailletable, core_.places.dataFile(kBrailleTable));
        core_.input.brailleprefix.clear();
        // Message 24 supplies the base name of the file, so the key names follow the language
        // loaded at the top.
        loadkeynames(core_.input.keynames, core_.places.dataFile(message(24) + ".eky"));
    });
    return outcome;
}

// Passing true enables the whole list, Voice included, so a caller that wants Voice disabled must
// set it again afterwards.
void MainFrame::setRunItemsEnabled(bool enabled)
{
    for (MenuItem item : kRunLockedItems) menu_[item].enabled = enabled;
    showMenu();
}

void MainFrame::openDatafile()
{
    core_.dataFile.open(core_.places.userFile(kDataFile));
}

// Called at the end of a run and again by the destructor, so it is also reached when no data file
// is open.
void MainFrame::closeDatafile()
{
    core_.dataFile.close();
}

// Only the path and caption change here; the file itself is not opened. The caption uses
// executablePath_, so FormCreate must have run.
void MainFrame::loadProgram(const std::string& path)
{
    program_path_ = path;
    caption_ = windowCaption(executablePath_, programCaption(path, message(1)));
}

void MainFrame::StartsubmenuClick()
{
    // The Voice command comes back as it was: a run never enables it when voice output is not
    // allowed or the system voice is in use.
    voiceItemBeforeRun_ = menu_[MenuItem::Voicesubmenu].enabled;
    setRunItemsEnabled(false);
    if (!menu_[MenuItem::usesapi5submenu].checked) {
        VoiceDialog& voice = core_.voiceDialog;
        // A false load has stopped the program: the stored voice is not installed.
        if (core_.speechState.voiceallowed && !voice.loadvoicesettings()) return;
        // With voice allowed and the engine still not ready, a voice is selected, stored and
        // loaded again, so the second load works from the new choice. If the engine is ready, the
        // first load is enough.
        if (!core_.speechState.engineready && core_.speechState.voiceallowed) {
            voice.selectvoice();
            voice.savevoicesettings();
            if (!voice.loadvoicesettings()) return;
        }
    }
    openDatafile();
    // Stays true after the run ends, which lets saveramimage() write the image even if the
    // start-up could not load one.
    core_.app.programstarted = true;
    core_.runtime.resetscreen();
    program_.run();
    core_.runtime.printtext(message(25), 0);
    closeDatafile();
    setRunItemsEnabled(true);
    menu_[MenuItem::Voicesubmenu].enabled = voiceItemBeforeRun_;
    showMenu();
}

// The connection is made before any state changes, so if it throws, the menu, the speech state and
// the stored setting keep their old values. Switching off clears engineready, and the next Start
// then prepares a voice of its own.
void MainFrame::usesapi5submenuClick()
{
    const bool on = !menu_[MenuItem::usesapi5submenu].checked;
    if (on) core_.voiceDialog.connectSystemVoice();
    menu_[MenuItem::usesapi5submenu].checked = on;
    core_.speechState.usesapi5 = on;
    core_.speechState.engineready = on;
    menu_[MenuItem::Voicesubmenu].enabled = !on;
    showMenu();
    core_.settings.writeUseSystemVoice(on);
    // Switched on, the tones are 400 then 600; switched off, 600 then 400.
    core_.deviceSounds.basicsound({on ? 400.0 : 600.0}, 50, 3);
    core_.deviceSounds.basicsound({on ? 600.0 : 400.0}, 50, 3);
}

// A repeated call changes nothing, because the first one clears the mark. Unlike the user's own
// switch, this leaves the stored setting alone.
void MainFrame::systemVoiceUnavailable()
{
    if (!menu_[MenuItem::usesapi5submenu].checked) return;
    menu_[MenuItem::usesapi5submenu].checked = false;
    core_.speechState.usesapi5 = false;
    core_.speechState.engineready = false;
    menu_[MenuItem::Voicesubmenu].enabled = core_.speechState.voiceallowed;
    showMenu();
}

void MainFrame::saveramimage()
{
    // A saved game the start-up could not read is not overwritten by an image that never held it,
    // unless the program has run and may have written its own.
    const std::string path = core_.places.userFile(kRamImage);
    // All three conditions must hold to skip the write. After a failed load with no file at the
    // path, for example, there is nothing to lose and the image is written.
    if (!core_.app.ramimageloaded && !core_.app.programstarted && ::access(path.c_str(), F_OK) == 0) return;
    core_.runtimeState.ramimage.saveramimage(path);
}

void MainFrame::saveBeforeEnd()
{
    saveramimage();
}

// A failed save throws before any step is returned, so the caller does not close the window.
// FormClose() differs: it reports the error and closes anyway.
ExitStep MainFrame::exitsubmenuClick()
{
    saveramimage();
    return running() ? ExitStep::ReleaseAndEnd : ExitStep::CloseWindow;
}

CloseStep MainFrame::FormClose()
{
    // The window closes even when the image cannot be written; the user has been told.
    runReportingErrors(core_.host, [&] { saveramimage(); });
    // A run inside this window must not go on with released objects.
    return running() ? CloseStep::ReleaseAndEnd : CloseStep::Release;
}

void MainFrame::braillekeyboarditemClick()
{
    // A rising pair of tones means on, a falling pair off.
    MenuItemState& item = menu_[MenuItem::braillekeyboarditem];
    if (item.checked) {
        item.checked = false;
        showMenu();
        core_.deviceSounds.basicsound({600}, 50, 3);
        core_.deviceSounds.basicsound({400}, 50, 3);
    } else {
        core_.deviceSounds.basicsound({400}, 50, 3);
        core_.deviceSounds.basicsound({600}, 50, 3);
        item.checked = true;
        showMenu();
    }
    core_.input.braillemode = item.checked;
    // The settings are saved as one set, so the current values of the other fields go along with
    // the new braille mode.
    core_.settings.savegeneralsettings({.voiceallowed = core_.speechState.voiceallowed,
                                        .tarvikasounds = core_.sound.tarvikasounds,
                                        .sndvolume = core_.sound.sndvolume,
                                        .braillekeys = core_.input.braillemode});
}

}  // namespace tarvika
