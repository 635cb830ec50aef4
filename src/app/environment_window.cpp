#include "app/environment_window.h"

#include "host/qt_text.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tarvika {

EnvironmentWindow::EnvironmentWindow(AppState& app, const Settings& settings, ScreenReader& reader, Announcer& announcer, QWidget* parent)
    : QDialog(parent), model_(app, settings, reader, announcer)
{
    setObjectName("environmentWindow");
    setModal(true);
    resize(481, 315);

    languagergroup = new QGroupBox(this);
    languagergroup->setObjectName("languagergroup");
    languagebuttons = new QButtonGroup(this);
    new QVBoxLayout(languagergroup);
    readergroup = new QGroupBox(this);
    readergroup->setObjectName("readergroup");
    readerbuttons = new QButtonGroup(this);
    new QVBoxLayout(readergroup);

    okbitbtn = new QPushButton(this);
    okbitbtn->setObjectName("okbitbtn");
    okbitbtn->setDefault(true);
    cancelbitbtn = new QPushButton(this);
    cancelbitbtn->setObjectName("cancelbitbtn");
    connect(okbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbitbtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* groups = new QHBoxLayout;
    groups->addWidget(languagergroup);
    groups->addWidget(readergroup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okbitbtn);
    buttons->addWidget(cancelbitbtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    model_.FormCreate();
    int id = 0;
    for (const auto& language : model_.languages()) {
        auto* button = new QRadioButton(toQt(language.name), languagergroup);
        languagergroup->layout()->addWidget(button);
        languagebuttons->addButton(button, id++);
        button->installEventFilter(this);
    }
    for (id = 0; id < static_cast<int>(model_.readerModeCaptions().size()); ++id) {
        auto* button = new QRadioButton(readergroup);
        readergroup->layout()->addWidget(button);
        readerbuttons->addButton(button, id);
        button->installEventFilter(this);
    }
    okbitbtn->installEventFilter(this);
    cancelbitbtn->installEventFilter(this);
    // Tab goes from the languages to the modes, then to the buttons.
    QWidget* previous = nullptr;
    for (QAbstractButton* button : languagebuttons->buttons() + readerbuttons->buttons() +
                                       QList<QAbstractButton*>{okbitbtn, cancelbitbtn}) {
        if (previous) setTabOrder(previous, button);
        previous = button;
    }
    // Only the user's picks (mouse or arrow keys) reach the model; showing its state does not.
    connect(languagebuttons, &QButtonGroup::idClicked, this, [this](int index) {
        model_.languagergroupClick(index);
        showModel();
    });
    connect(readerbuttons, &QButtonGroup::idClicked, this, [this](int index) {
        model_.readerModeClick(index);
        showModel();
    });
    showModel();
}

void EnvironmentWindow::check(QButtonGroup* group, int index)
{
    const auto buttons = group->buttons();
    // No selection: an exclusive group keeps one checked button unless exclusivity is lifted.
    group->setExclusive(false);
    for (int i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(i == index);
    group->setExclusive(true);
}

void EnvironmentWindow::showModel()
{
    setWindowTitle(toQt(model_.caption()));
    languagergroup->setTitle(toQt(model_.groupCaption()));
    readergroup->setTitle(toQt(model_.readerGroupCaption()));
    const auto modes = model_.readerModeCaptions();
    const auto readerButtons = readerbuttons->buttons();
    for (int i = 0; i < readerButtons.size(); ++i) readerButtons[i]->setText(toQt(modes[static_cast<std::size_t>(i)]));
    okbitbtn->setText(toQt(model_.okCaption()));
    cancelbitbtn->setText(toQt(model_.cancelCaption()));
    check(languagebuttons, model_.itemIndex());
    check(readerbuttons, model_.readerModeIndex());
}

bool EnvironmentWindow::showModal()
{
    showModel();
    const auto buttons = languagebuttons->buttons();
    if (QAbstractButton* focus = languagebuttons->checkedButton()) focus->setFocus();
    else if (!buttons.isEmpty()) buttons.first()->setFocus();
    return exec() == QDialog::Accepted;
}

std::pair<EnvironmentControl, int> EnvironmentWindow::control(QObject* widget) const
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (const int id = languagebuttons->id(button); id >= 0) return {EnvironmentControl::Language, id};
        if (const int id = readerbuttons->id(button); id >= 0) return {EnvironmentControl::ScreenReader, id};
    }
    if (widget == okbitbtn) return {EnvironmentControl::Ok, 0};
    return {EnvironmentControl::Cancel, 0};
}

bool EnvironmentWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && focusWidget()) {
        const auto [focused, item] = control(focusWidget());
        model_.FormActivate(focused, item);
    }
    return QDialog::event(event);
}

bool EnvironmentWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The focus coming back with the window is no move to a control, nor is the focus the dialog
    // hands its control as it is shown: the activation speaks then.
    if (event->type() == QEvent::FocusIn && isActiveWindow()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const auto [entered, item] = control(watched);
            model_.controlEntered(entered, item);
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tarvika
