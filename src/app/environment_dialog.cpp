#include "app/environment_dialog.h"

namespace tarvika {

EnvironmentDialog::EnvironmentDialog(AppState& app, const Settings& settings) : app_(app), settings_(settings) {}

void EnvironmentDialog::FormCreate()
{
    languages_ = TResourceLocalizer::ListLanguages();
    itemIndex_ = languages_.empty() ? -1 : 0;
    app_.languagebase = settings_.loadlanguage();
}

void EnvironmentDialog::languagergroupClick(int index)
{
    if (index < 0 || index >= static_cast<int>(languages_.size())) return;
    itemIndex_ = index;
    app_.languagebase = languages_[static_cast<std::size_t>(index)].base;
}

void EnvironmentDialog::environmentsubmenuClick(ModalDialog& dialog, Host& host)
{
    const int count = static_cast<int>(languages_.size());
    int index = app_.languagebase / 1000 - 1;
    if (index >= count) index = count - 1;
    itemIndex_ = index < 0 ? -1 : index;
    const int remembered = itemIndex_;

    if (!dialog.showModal()) return;
    settings_.savelanguage(app_.languagebase);
    if (itemIndex_ != remembered) host.showMessage(TResourceLocalizer::GetString(app_.languagebase, 6));
}

}  // namespace tarvika
