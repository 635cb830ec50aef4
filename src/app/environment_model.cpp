#include "app/environment_model.h"

#include "messages/spoken_caption.h"

namespace tarvika {

namespace {

constexpr int kModes = 3;

}  // namespace

EnvironmentModel::EnvironmentModel(AppState& app, const Settings& settings, ScreenReader& reader,
                                     Announcer& announcer)
    : app_(app), settings_(settings), reader_(reader), announcer_(announcer)
{
}

void EnvironmentModel::FormCreate()
{
    languages_ = TResourceLocalizer::ListLanguages();
    itemIndex_ = languages_.empty() ? -1 : 0;
    app_.languagebase = settings_.loadlanguage();
}

void EnvironmentModel::languagergroupClick(int index)
{
    if (index < 0 || index >= static_cast<int>(languages_.size())) return;
    itemIndex_ = index;
    app_.languagebase = languages_[static_cast<std::size_t>(index)].base;
}

void EnvironmentModel::readerModeClick(int index)
{
    if (index >= 0 && index < kModes) readerModeIndex_ = index;
}

std::string EnvironmentModel::spoken(EnvironmentControl control, int item, bool withGroup) const
{
    switch (control) {
    case EnvironmentControl::Language: {
        const std::string name = item >= 0 && item < static_cast<int>(languages_.size())
                                     ? languages_[static_cast<std::size_t>(item)].name
                                     : std::string();
        return spokenCaption(withGroup ? groupCaption() + " " + name : name);
    }
    case EnvironmentControl::ScreenReader: {
        const std::vector<std::string> modes = readerModeCaptions();
        const std::string name = item >= 0 && item < kModes ? modes[static_cast<std::size_t>(item)] : std::string();
        return spokenCaption(withGroup ? readerGroupCaption() + " " + name : name);
    }
    case EnvironmentControl::Ok: return spokenCaption(okCaption());
    case EnvironmentControl::Cancel: break;
    }
    return spokenCaption(cancelCaption());
}

void EnvironmentModel::FormActivate(EnvironmentControl focused, int item)
{
    lastEntered_ = focused;
    announcer_.announce({spokenCaption(caption()), spoken(focused, item, true)});
}

void EnvironmentModel::controlEntered(EnvironmentControl control, int item)
{
    const bool fromOutside = control != lastEntered_;
    lastEntered_ = control;
    announcer_.announce({spoken(control, item, fromOutside)});
}

void EnvironmentModel::environmentClick(ModalDialog& dialog, Host& host)
{
    const int count = static_cast<int>(languages_.size());
    int index = app_.languagebase / 1000 - 1;
    if (index >= count) index = count - 1;
    itemIndex_ = index < 0 ? -1 : index;
    const int remembered = itemIndex_;
    const ScreenReaderMode mode = reader_.mode();
    readerModeIndex_ = static_cast<int>(mode);
    lastEntered_ = EnvironmentControl::Cancel;

    if (!dialog.showModal()) return;
    settings_.savelanguage(app_.languagebase);
    const auto picked = static_cast<ScreenReaderMode>(readerModeIndex_);
    if (picked != mode) {
        settings_.saveScreenReaderMode(picked);
        reader_.setMode(picked);
    }
    if (itemIndex_ != remembered) host.showMessage(TResourceLocalizer::GetString(app_.languagebase, MessageId::AppliedAfterRestart));
}

}  // namespace tarvika
