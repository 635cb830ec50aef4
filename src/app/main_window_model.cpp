#include "app/main_window_model.h"

#include "messages/language_tag.h"
#include "messages/resource_localizer.h"
#include "messages/user_error.h"
#include "app/window_caption.h"
#include "runtime/io_error.h"
#include "sound/bank/sound_bank_file.h"

#include <cerrno>
#include <exception>
#include <unistd.h>

namespace tarvika {

namespace {

constexpr MenuItem kRunLockedItems[] = {MenuItem::Start,       MenuItem::Open,
                                        MenuItem::Sounds,      MenuItem::Environment,
                                        MenuItem::Voice,       MenuItem::UseSystemVoice,
                                        MenuItem::HelpMenu};

// Messages that a reason follows.

constexpr const char* kDataFile = "data.dta";
constexpr const char* kSoundBank = "sounds.dat";
constexpr const char* kRamImage = "ram.dat";
// The same braille table serves every language.
constexpr const char* kBrailleTable = "czech.ebt";

}  // namespace

MainWindowModel::MainWindowModel(Core& core, EngineSetup& engines, MenuView& view, BuiltInProgram& program)
    : core_(core), engines_(engines), view_(view), program_(program),
      menuVoice_(menu_, core.app.languagebase, core.input.keynames, core.announcer)
{
    core_.speech.watchSystemVoice(this);
}

MainWindowModel::~MainWindowModel()
{
    core_.speech.watchSystemVoice(nullptr);
    closeDatafile();
}

void MainWindowModel::notice(const std::string& text)
{
    if (windowShown_)
        core_.host.showError(text);
    else
        notices_.push_back(text);
}

void MainWindowModel::windowShown()
{
    windowShown_ = true;
    if (menu_[MenuItem::UseSystemVoice].checked && !core_.speech.systemVoiceConnected()) {
        try {
            core_.voiceModel.connectSystemVoice();
        } catch (const std::exception& error) {
            systemVoiceUnavailable();
            logError(error.what());
            notices_.push_back(message(MessageId::SystemVoiceUnavailable) + " " + errorText(error, core_.app.languagebase));
        }
    }
    if (greetingHeld_) {
        greetingHeld_ = false;
        sayStartedAgain();
    }
    std::vector<std::string> shown;
    shown.swap(notices_);
    for (const std::string& text : shown) core_.host.showError(text);
}

std::string MainWindowModel::message(MessageId id) const
{
    return TResourceLocalizer::GetString(core_.app.languagebase, id);
}

StartupOutcome MainWindowModel::FormCreate(const std::string& executablePath)
{
    StartupOutcome outcome;
    core_.app.languagebase = core_.settings.loadlanguage();
    core_.reader.setMode(core_.settings.loadScreenReaderMode());
    core_.speech.setLanguages(languageTag(core_.app.languagebase), "sk");
    executablePath_ = executablePath;
    outcome.caption = windowCaption(executablePath, message(MessageId::ProgramTitle));
    caption_ = outcome.caption;
    // What goes wrong is told once the window is up, never in a box before it.
    try {
        core_.runtimeState.screen.clear();

        core_.speechState.voiceallowed = false;
        core_.speechState.useSystemVoice = false;
        core_.speechState.engineready = false;
        core_.sound.tarvikasounds = true;
        core_.sound.sndvolume = 0;
        core_.input.braillemode = false;
        core_.app.programstarted = false;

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
        general = core_.settings.loadgeneralsettings(general, core_.engine.available());
        core_.speechState.voiceallowed = general.voiceallowed;
        core_.sound.tarvikasounds = general.tarvikasounds;
        core_.sound.sndvolume = general.sndvolume;
        core_.input.braillemode = general.braillekeys;
        menu_[MenuItem::UseSystemVoice].checked = general.systemVoice;
        menu_[MenuItem::BrailleKeyboard].checked = general.braillekeys;

        const bool systemVoice = menu_[MenuItem::UseSystemVoice].checked;
        core_.speechState.useSystemVoice = systemVoice;
        core_.speechState.engineready = systemVoice;
        menu_[MenuItem::Voice].enabled = core_.speechState.voiceallowed && !systemVoice;
        showMenu();

        core_.runtimeState.ramimage.clear();
        core_.runtimeState.ramimage.loadramimage(core_.places.userFile(kRamImage));
        core_.app.ramimageloaded = true;

        // Without an audio output the program runs with the screen alone.
        SoundPort* port = nullptr;
        try {
            port = engines_.openSoundDevice();
        } catch (const std::exception& error) {
            logError(error.what());
            notice(message(MessageId::NoAudioOutput) + " " + errorText(error, core_.app.languagebase));
        }
        const std::string soundBank = core_.places.dataFile(kSoundBank);
        if (::access(soundBank.c_str(), F_OK) != 0) {
            core_.host.showMessage(message(MessageId::CannotFindFile) + " " + kSoundBank);
            outcome.endProcess = true;
            return outcome;
        }
        core_.waves.load(loadSoundBankFile(soundBank), port);

        loadbrailletable(core_.input.brailletable, core_.places.dataFile(kBrailleTable));
        // The braille keyboard would type nothing, without a word.
        if (!typesAnything(core_.input.brailletable))
            notice(localized(core_.app.languagebase, {MessageId::BrailleTableEmpty, {kBrailleTable}}));
        core_.input.brailleprefix.clear();
        loadkeynames(core_.input.keynames, core_.places.dataFile(message(MessageId::KeyNamesFile) + ".eky"));
    } catch (const std::exception& error) {
        logError(error.what());
        notice(errorText(error, core_.app.languagebase));
    }
    return outcome;
}

void MainWindowModel::setRunItemsEnabled(bool enabled)
{
    for (MenuItem item : kRunLockedItems) menu_[item].enabled = enabled;
    showMenu();
}

void MainWindowModel::openDatafile()
{
    core_.dataFile.open(core_.places.userFile(kDataFile));
}

void MainWindowModel::closeDatafile()
{
    core_.dataFile.close();
}

void MainWindowModel::loadProgram(const std::string& path)
{
    program_path_ = path;
    caption_ = windowCaption(executablePath_, programCaption(path, message(MessageId::ProgramTitle)));
}

void MainWindowModel::prepareOpen()
{
    if (!menu_[MenuItem::UseSystemVoice].checked) core_.voiceModel.prepareEngineVoice(false);
}

void MainWindowModel::startClick()
{
    // The Voice command comes back as it was: a run never enables it when voice output is not
    // allowed or the system voice is in use.
    voiceItemBeforeRun_ = menu_[MenuItem::Voice].enabled;
    setRunItemsEnabled(false);
    if (!menu_[MenuItem::UseSystemVoice].checked) core_.voiceModel.prepareEngineVoice();
    openDatafile();
    core_.app.programstarted = true;
    // The built-in game speaks Slovak; the user's own programs are taken to be in the language the
    // user chose for the program's captions.
    const std::string captions = languageTag(core_.app.languagebase);
    core_.speech.setLanguages(captions, program_path_.empty() ? "sk" : captions);
    core_.runtime.resetscreen();
    program_.run();
    core_.runtime.printtext(message(MessageId::Ready), 0, Words::Captions);
    closeDatafile();
    setRunItemsEnabled(true);
    menu_[MenuItem::Voice].enabled = voiceItemBeforeRun_;
    showMenu();
}

void MainWindowModel::useSystemVoiceClick()
{
    const bool on = !menu_[MenuItem::UseSystemVoice].checked;
    if (on) {
        try {
            core_.voiceModel.connectSystemVoice();
        } catch (const std::exception& error) {
            logError(error.what());
            throw std::runtime_error(message(MessageId::SystemVoiceUnavailable) + " " + errorText(error, core_.app.languagebase));
        }
    }
    menu_[MenuItem::UseSystemVoice].checked = on;
    core_.speechState.useSystemVoice = on;
    core_.speechState.engineready = on;
    menu_[MenuItem::Voice].enabled = !on;
    showMenu();
    core_.settings.writeUseSystemVoice(on);
    core_.deviceSounds.switchTones(on);
}

void MainWindowModel::systemVoiceUnavailable()
{
    if (!menu_[MenuItem::UseSystemVoice].checked) return;
    menu_[MenuItem::UseSystemVoice].checked = false;
    core_.speechState.useSystemVoice = false;
    core_.speechState.engineready = false;
    // The Voice command comes back with the engine; a run keeps it disabled until its end.
    if (running())
        voiceItemBeforeRun_ = core_.speechState.voiceallowed;
    else
        menu_[MenuItem::Voice].enabled = core_.speechState.voiceallowed;
    showMenu();
}

void MainWindowModel::systemVoiceLost(const LocalText& reason)
{
    systemVoiceUnavailable();
    logError(inEnglish(reason));
    core_.host.showError(message(MessageId::SystemVoiceLost) + " " + localized(core_.app.languagebase, reason));
    // The next Start prepares the engine; a run in progress needs it now. Called from a notice of
    // the event loop, so no error may leave.
    if (running()) runReportingErrors(core_.host, core_.app.languagebase, [this] { core_.voiceModel.prepareEngineVoice(); });
}

void MainWindowModel::sayStartedAgain()
{
    // The window's coming up connects the stored system voice and waits for it meanwhile: once it
    // is connected (or has failed, and the engine speaks), the window says it.
    if (core_.speechState.useSystemVoice && !core_.speech.systemVoiceConnected()) {
        greetingHeld_ = true;
        return;
    }
    // Before the first Start the engine has no voice yet: the stored one (or the default) speaks.
    if (!core_.speechState.useSystemVoice) core_.voiceModel.prepareEngineVoice(false);
    core_.speech.speakasync(message(MessageId::StartedAgain));
}

void MainWindowModel::saveramimage()
{
    // Another running copy owns the saved game: this one never writes it.
    if (!core_.app.ramimageowned) return;
    // A saved game the start-up could not read is not overwritten by an image that never held it,
    // unless the program has run and may have written its own.
    const std::string path = core_.places.userFile(kRamImage);
    if (!core_.app.ramimageloaded && !core_.app.programstarted && ::access(path.c_str(), F_OK) == 0) return;
    core_.runtimeState.ramimage.saveramimage(path);
}

void MainWindowModel::saveBeforeEnd()
{
    saveramimage();
}

ExitStep MainWindowModel::exitClick()
{
    saveramimage();
    return running() ? ExitStep::ReleaseAndEnd : ExitStep::CloseWindow;
}

CloseStep MainWindowModel::FormClose()
{
    // The window closes even when the image cannot be written; the user has been told.
    runReportingErrors(core_.host, core_.app.languagebase, [&] { saveramimage(); });
    // A run inside this window must not go on with released objects.
    return running() ? CloseStep::ReleaseAndEnd : CloseStep::Release;
}

void MainWindowModel::shortcutPressed(char letter)
{
    const std::optional<MenuItem> item = menuVoice_.disabledShortcut(letter);
    if (!item) return;
    // Said beside a screen reader too: nothing else tells that the key did nothing.
    try {
        core_.voiceModel.prepareSpeakingVoice();
        core_.speech.stopspeech();
        core_.speech.announce(menuVoice_.spoken(*item));
    } catch (const std::exception&) {
        // Nothing is said; the key did nothing all the same.
    }
}

void MainWindowModel::brailleKeyboardClick()
{
    // Switched off, the menu shows it before the tones; switched on, after them.
    MenuItemState& item = menu_[MenuItem::BrailleKeyboard];
    if (item.checked) {
        item.checked = false;
        showMenu();
        core_.deviceSounds.switchTones(false);
    } else {
        core_.deviceSounds.switchTones(true);
        item.checked = true;
        showMenu();
    }
    core_.input.braillemode = item.checked;
    core_.settings.savegeneralsettings({.voiceallowed = core_.speechState.voiceallowed,
                                        .tarvikasounds = core_.sound.tarvikasounds,
                                        .sndvolume = core_.sound.sndvolume,
                                        .braillekeys = core_.input.braillemode});
}

}  // namespace tarvika
