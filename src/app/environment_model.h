#pragma once

#include "app/app_state.h"
#include "host/host.h"
#include "host/modal_dialog.h"
#include "host/screen_reader.h"
#include "messages/resource_localizer.h"
#include "settings/settings.h"
#include "speech/announcer.h"

#include <string>
#include <vector>

namespace tarvika {

// The dialog's controls: the two groups of choices and the buttons.
enum class EnvironmentControl { Language, ScreenReader, Ok, Cancel };

// The environment dialog's rules: the language list, the picked item and the captions, which
// follow the picked language at once; and whether the program counts on a screen reader, which
// takes effect on OK. The Qt dialog shows this state.
class EnvironmentModel {
public:
    EnvironmentModel(AppState& app, const Settings& settings, ScreenReader& reader, Announcer& announcer);

    // Fills the list, selects its first item and reads the stored language.
    void FormCreate();
    // The user picked the item at `index` (mouse or arrow keys): its language is current at once.
    void languagergroupClick(int index);
    // The user picked a screen reader mode (index of ScreenReaderMode).
    void readerModeClick(int index);

    // The dialog became the active window with the focus on `focused`, or the focus moved to
    // `control` (`item`: the choice in a group): without a screen reader they are said.
    void FormActivate(EnvironmentControl focused, int item);
    void controlEntered(EnvironmentControl control, int item);

    // The Environment command: selects the current language's item and the screen reader mode in
    // use, shows the dialog, and on OK stores the language (telling the user when the pick
    // changed) and the mode (only when it changed), which applies at once.
    void environmentClick(ModalDialog& dialog, Host& host);

    const std::vector<TResourceLocalizer::Language>& languages() const { return languages_; }
    // -1 when no item is selected.
    int itemIndex() const { return itemIndex_; }
    int readerModeIndex() const { return readerModeIndex_; }
    std::string caption() const { return text(MessageId::EnvironmentCaption); }
    std::string groupCaption() const { return text(MessageId::LanguageGroup); }
    std::string okCaption() const { return text(MessageId::Ok); }
    std::string cancelCaption() const { return text(MessageId::Cancel); }
    std::string readerGroupCaption() const { return text(MessageId::ScreenReaderGroup); }
    // The three modes' captions: automatic, always, never.
    std::vector<std::string> readerModeCaptions() const { return {text(MessageId::ScreenReaderAutomatic), text(MessageId::ScreenReaderAlways), text(MessageId::ScreenReaderNever)}; }

private:
    std::string text(MessageId id) const { return TResourceLocalizer::GetString(app_.languagebase, id); }
    // A control as it is said; a group's caption only when the focus comes from outside it.
    std::string spoken(EnvironmentControl control, int item, bool withGroup) const;

    AppState& app_;
    const Settings& settings_;
    ScreenReader& reader_;
    Announcer& announcer_;
    std::vector<TResourceLocalizer::Language> languages_;
    int itemIndex_ = -1;
    int readerModeIndex_ = 0;
    EnvironmentControl lastEntered_ = EnvironmentControl::Cancel;
};

}  // namespace tarvika
