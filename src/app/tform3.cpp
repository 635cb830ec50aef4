#include "app/tform3.h"

#include "app/messages/resource_localizer.h"
#include "app/qt_text.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvika {

TForm3::TForm3(AppState& app, const Settings& settings, QWidget* parent)
    : QDialog(parent), app_(app), settings_(settings)
{
    setObjectName("Form3");
    setModal(true);
    resize(481, 315);

    languagergroup = new QGroupBox(this);
    languagergroup->setObjectName("languagergroup");
    languagebuttons = new QButtonGroup(this);
    new QVBoxLayout(languagergroup);

    okbitbtn = new QPushButton(this);
    okbitbtn->setObjectName("okbitbtn");
    okbitbtn->setDefault(true);
    cancelbitbtn = new QPushButton(this);
    cancelbitbtn->setObjectName("cancelbitbtn");
    connect(okbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbitbtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okbitbtn);
    buttons->addWidget(cancelbitbtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(languagergroup);
    layout->addLayout(buttons);

    // Only the user's picks (mouse or arrow keys) change the language.
    connect(languagebuttons, &QButtonGroup::idClicked, this, [this](int) { languagergroupClick(); });

    FormCreate();
}

void TForm3::FormCreate()
{
    for (const auto& language : TResourceLocalizer::ListLanguages()) {
        auto* button = new QRadioButton(toQt(language.name), languagergroup);
        languagergroup->layout()->addWidget(button);
        languagebuttons->addButton(button, language.base);
    }
    setItemIndex(0);
    app_.languagebase = settings_.loadlanguage();
    setCaptions();
}

void TForm3::setCaptions()
{
    setWindowTitle(messageText(app_.languagebase, 10));
    languagergroup->setTitle(messageText(app_.languagebase, 9));
    okbitbtn->setText(messageText(app_.languagebase, 7));
    cancelbitbtn->setText(messageText(app_.languagebase, 8));
}

int TForm3::itemIndex() const
{
    return languagebuttons->buttons().indexOf(languagebuttons->checkedButton());
}

void TForm3::setItemIndex(int index)
{
    const auto buttons = languagebuttons->buttons();
    if (index >= 0 && index < buttons.size()) {
        buttons[index]->setChecked(true);
        return;
    }
    // No selection: an exclusive group keeps one checked button unless exclusivity is lifted.
    languagebuttons->setExclusive(false);
    for (auto* button : buttons) button->setChecked(false);
    languagebuttons->setExclusive(true);
}

void TForm3::languagergroupClick()
{
    const int base = languagebuttons->checkedId();
    if (base < 0) return;
    app_.languagebase = base;
    setCaptions();
}

void TForm3::environmentsubmenuClick(Host& host)
{
    const int count = static_cast<int>(languagebuttons->buttons().size());
    int index = app_.languagebase / 1000 - 1;
    if (index >= count) index = count - 1;
    setItemIndex(index);
    const int remembered = itemIndex();

    if (QAbstractButton* focus = languagebuttons->checkedButton()) focus->setFocus();
    else if (count > 0) languagebuttons->buttons().first()->setFocus();
    if (exec() != QDialog::Accepted) return;

    settings_.savelanguage(app_.languagebase);
    if (itemIndex() != remembered)
        host.showMessage(TResourceLocalizer::GetString(app_.languagebase, 6));
}

}  // namespace tarvika
