#include "app/tform3.h"

#include "host/qt_text.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvika {

TForm3::TForm3(AppState& app, const Settings& settings, QWidget* parent)
    : QDialog(parent), model_(app, settings)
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

    model_.FormCreate();
    int id = 0;
    for (const auto& language : model_.languages()) {
        auto* button = new QRadioButton(toQt(language.name), languagergroup);
        languagergroup->layout()->addWidget(button);
        languagebuttons->addButton(button, id++);
    }
    // Only the user's picks (mouse or arrow keys) reach the model; showing its state does not.
    connect(languagebuttons, &QButtonGroup::idClicked, this, [this](int index) {
        model_.languagergroupClick(index);
        showModel();
    });
    showModel();
}

void TForm3::showModel()
{
    setWindowTitle(toQt(model_.caption()));
    languagergroup->setTitle(toQt(model_.groupCaption()));
    okbitbtn->setText(toQt(model_.okCaption()));
    cancelbitbtn->setText(toQt(model_.cancelCaption()));

    const auto buttons = languagebuttons->buttons();
    const int index = model_.itemIndex();
    // No selection: an exclusive group keeps one checked button unless exclusivity is lifted.
    languagebuttons->setExclusive(false);
    for (int i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(i == index);
    languagebuttons->setExclusive(true);
}

bool TForm3::showModal()
{
    showModel();
    const auto buttons = languagebuttons->buttons();
    if (QAbstractButton* focus = languagebuttons->checkedButton()) focus->setFocus();
    else if (!buttons.isEmpty()) buttons.first()->setFocus();
    return exec() == QDialog::Accepted;
}

}  // namespace tarvika
