#pragma once

#include "app/app_state.h"
#include "messages/resource_localizer.h"
#include "settings/settings.h"
#include "host/host.h"

#include <string>
#include <vector>

namespace tarvika {

// Shows a dialog modally; true when it was closed with OK.
class ModalDialog {
public:
    virtual ~ModalDialog() = default;
    virtual bool showModal() = 0;
};

// The environment dialog's rules: the language list, the picked item and the captions, which
// follow the picked language at once. The Qt dialog shows this state.
class EnvironmentDialog {
public:
    EnvironmentDialog(AppState& app, const Settings& settings);

    // Fills the list, selects its first item and reads the stored language.
    void FormCreate();
    // The user picked the item at `index` (mouse or arrow keys): its language is current at once.
    void languagergroupClick(int index);

    // The Environment command: selects the current language's item, shows the dialog, and on OK
    // stores the language and tells the user when the pick changed.
    void environmentsubmenuClick(ModalDialog& dialog, Host& host);

    const std::vector<TResourceLocalizer::Language>& languages() const { return languages_; }
    // -1 when no item is selected.
    int itemIndex() const { return itemIndex_; }
    std::string caption() const { return text(10); }
    std::string groupCaption() const { return text(9); }
    std::string okCaption() const { return text(7); }
    std::string cancelCaption() const { return text(8); }

private:
    std::string text(int number) const { return TResourceLocalizer::GetString(app_.languagebase, number); }

    AppState& app_;
    const Settings& settings_;
    std::vector<TResourceLocalizer::Language> languages_;
    int itemIndex_ = -1;
};

}  // namespace tarvika
