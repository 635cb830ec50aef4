/*
 * Connects Qt's menus, keys and close requests to the model and carries out its answers. A chosen
 * action runs a command of the model or of windows_ inside runReportingErrors, and the model sends
 * menu changes back through showMenu(). Keys arrive by way of the key filter and go to keys_,
 * while Alt with a letter is taken earlier by this window's own event filter. actions_, indexed by
 * MenuItem, links the two sides. The constructor builds the menu without texts; FormCreate fills
 * them in once the model has loaded the language.
 */
#include "app/main_window.h"

#include "host/qt_text.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QMenuBar>
#include <QProxyStyle>

namespace tarvika {

namespace {

// The arrows reach the disabled items of a menu too, so that they can be said as disabled; such an
// item still does nothing when chosen.
class MenuStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

// The model receives this window as its MenuView while actions_ is not yet initialized, so the
// model's constructor must not call showMenu().
MainWindow::MainWindow(Core& core, EngineSetup& engines, BuiltInProgram& program, AppWindows& windows)
    : core_(core),
      windows_(windows),
      model_(core, engines, *this, program),
      keys_(core.runtimeState, core.input, core.speech, core.deviceSounds, core.app.programstarted)
{
    setObjectName("mainWindow");
    resize(500, 350);

    printmemo_ = new ScreenMemo(core_.runtimeState.screen, this);
    setCentralWidget(printmemo_);
    // The screen keeps a pointer to the memo, which the destructor has to take back.
    core_.runtimeState.screen.setObserver(printmemo_);

    timer_ = new QTimer(this);
    timer_->setObjectName("Timer");
    timer_->setSingleShot(true);

    // Must come before watchMenus(), which looks up the menus through their actions.
    buildMenu();

    keyFilter_ = new QtKeyFilter(*printmemo_, *this);
    keyFilter_->watchWindow(this);
    // Installed after the key filter, so that Alt with a letter comes here first.
    printmemo_->installEventFilter(this);
    menuBar()->installEventFilter(this);
    watchMenus();
}

void MainWindow::watchMenus()
{
    // The bar test leaves the items inside a menu to the connections below, so that an item is not
    // reported twice.
    connect(menuBar(), &QMenuBar::hovered, this, [this](QAction* reached) {
        const std::optional<MenuItem> item = itemOf(reached);
        if (item && isBarMenu(*item)) model_.menuVoice().menuReached(*item);
    });
    for (const MenuEntry& entry : kMenuEntries) {
        if (!isBarMenu(entry.item)) continue;
        connect(action(entry.item)->menu(), &QMenu::hovered, this, [this](QAction* reached) {
            if (const std::optional<MenuItem> item = itemOf(reached)) model_.menuVoice().itemReached(*item);
        });
    }
}

// Gives nothing for a null action, which is what activeAction() returns when no menu is active.
// Without the null test, such a pointer would match a slot that has not been filled.
std::optional<MenuItem> MainWindow::itemOf(const QAction* action) const
{
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (action && actions_[i] == action) return static_cast<MenuItem>(i);
    }
    return std::nullopt;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        // Escape in the bar itself (no menu open) leaves the menus. A command chosen in a menu
        // leaves them too, but says its own things.
        if (watched == menuBar() && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
            menuBar()->activeAction())
            model_.menuVoice().menusLeft();
        // Alt alone would close an open menu, and Alt with a letter then open the first menu of
        // that letter again: the menu stays open, so that the letter moves on to the next one.
        if (qobject_cast<QMenu*>(watched) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt) return true;
        // Escape and other keys that are not Alt with a letter get false here, so this filter lets
        // them through and the menu bar can still act on Escape.
        return acceleratorEvent(*static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride: return acceleratorEvent(*static_cast<QKeyEvent*>(event));
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// One key stroke can come through twice: first as ShortcutOverride, where it is only claimed, then
// as KeyPress, where the menu opens. Returning false leaves the key to Qt and the other filters.
bool MainWindow::acceleratorEvent(QKeyEvent& event)
{
    // Shift and the keypad flag are ignored, so Alt+Shift+P counts as Alt+P. Ctrl+Alt+P does not,
    // because Ctrl stays in the mask and the comparison with Alt alone fails.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers != Qt::AltModifier || event.key() < Qt::Key_A || event.key() > Qt::Key_Z) return false;
    // The open menu goes along so that, when several menus share a letter, the choice can depend
    // on where the user is now.
    const std::optional<MenuItem> open = itemOf(menuBar()->activeAction());
    const std::optional<MenuItem> target =
        model_.menuVoice().menuForAccelerator(static_cast<char>(event.key()), open);
    if (!target) return false;
    // Taking the override keeps the ambiguous accelerator from Qt's shortcuts; the press opens the
    // menu, or says that it is disabled.
    event.accept();
    if (event.type() != QEvent::KeyPress) return true;
    if (action(*target)->isEnabled()) openMenu(*target);
    else model_.menuVoice().menuReached(*target);
    return true;
}

// Separators and hidden items are passed over, but disabled ones are not. During a run, for
// instance, the first menu opens on the disabled Start item, which can then be said as disabled.
void MainWindow::openMenu(MenuItem menu)
{
    menuBar()->setActiveAction(action(menu));
    QMenu* popup = action(menu)->menu();
    for (QAction* item : popup->actions()) {
        if (!item->isSeparator() && item->isVisible()) {
            popup->setActiveAction(item);
            break;
        }
    }
}

MainWindow::~MainWindow()
{
    // The memo is a child widget and is destroyed after this body, while the screen belongs to
    // core_. Clearing the observer keeps later screen changes from reaching a destroyed memo.
    core_.runtimeState.screen.setObserver(nullptr);
}

// The model goes first, because the captions need the language it loads. The menu is then shown
// again, so the actions match the model even if the start-up stopped at an error.
bool MainWindow::FormCreate(const std::string& executablePath)
{
    const StartupOutcome outcome = model_.FormCreate(executablePath);
    setWindowTitle(toQt(outcome.caption));
    setCaptions();
    showMenu(model_.menu());
    return !outcome.endProcess;
}

QAction* MainWindow::addItem(QMenu* menu, MenuItem item)
{
    auto* action = menu->addAction(QString());
    // Qt's key codes for letters equal their capital ASCII codes, so 'S' becomes Ctrl+S. A zero
    // means that no shortcut is set.
    if (const char letter = menuEntry(item).shortcut) action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(letter)));
    actions_[static_cast<std::size_t>(item)] = action;
    return action;
}

// Relies on the order of kMenuEntries: a menu of the bar has to stand before its items, because
// each item is added to the menu opened last. For a bar menu the stored action is its
// menuAction(), so captions and enabling work the same way for menus and items.
void MainWindow::buildMenu()
{
    auto* menuStyle = new MenuStyle;
    // setStyle() does not take ownership of a style, so the window becomes its parent and deletes
    // it.
    menuStyle->setParent(this);
    QMenu* open = nullptr;
    for (const MenuEntry& entry : kMenuEntries) {
        if (isBarMenu(entry.item)) {
            open = menuBar()->addMenu(QString());
            open->setStyle(menuStyle);
            open->installEventFilter(this);
            actions_[static_cast<std::size_t>(entry.item)] = open->menuAction();
        } else {
            addItem(open, entry.item);
        }
    }

    // Check items show a radio mark; each stands alone, and only the program sets its mark.
    for (MenuItem item : {MenuItem::BrailleKeyboard, MenuItem::UseSystemVoice}) {
        QAction* a = action(item);
        auto* group = new QActionGroup(this);
        // A plain exclusive group would not let its only action be unchecked by the user; the
        // optional policy does.
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        a->setCheckable(true);
        group->addAction(a);
        // Qt flips the mark before it emits triggered. This slot is connected before the command's
        // own, so it runs first and puts back the model's mark; the command then changes it at its
        // proper time. With braille off, a click is shown as off again until the tones have
        // sounded.
        connect(a, &QAction::triggered, this, [this] { showMenu(model_.menu()); });
    }

    // Each command runs inside runReportingErrors, here or in the method it calls, because Qt does
    // not support exceptions leaving a slot.
    connect(action(MenuItem::Start), &QAction::triggered, this, [this] { startClick(); });
    connect(action(MenuItem::Exit), &QAction::triggered, this, [this] { exitClick(); });
    connect(action(MenuItem::Open), &QAction::triggered, this, [this] {
        runReportingErrors(core_.host, core_.app.languagebase, [this] { windows_.openClick(); });
    });
    connect(action(MenuItem::BrailleKeyboard), &QAction::triggered, this, [this] {
        runReportingErrors(core_.host, core_.app.languagebase, [this] { model_.brailleKeyboardClick(); });
    });
    connect(action(MenuItem::About), &QAction::triggered, this, [this] {
        runReportingErrors(core_.host, core_.app.languagebase, [this] { windows_.aboutClick(); });
    });
    connect(action(MenuItem::Environment), &QAction::triggered, this, [this] {
        runReportingErrors(core_.host, core_.app.languagebase, [this] { windows_.environmentClick(); });
    });
    connect(action(MenuItem::Voice), &QAction::triggered, this, [this] {
        runReportingErrors(core_.host, core_.app.languagebase, [this] { windows_.voiceClick(); });
    });
    connect(action(MenuItem::Sounds), &QAction::triggered, this, [this] {
        runReportingErrors(core_.host, core_.app.languagebase, [this] { windows_.soundsClick(); });
    });
    connect(action(MenuItem::UseSystemVoice), &QAction::triggered, this, [this] {
        runReportingErrors(core_.host, core_.app.languagebase, [this] { model_.useSystemVoiceClick(); });
    });
}

void MainWindow::setCaptions()
{
    for (const MenuEntry& entry : kMenuEntries)
        action(entry.item)->setText(toQt(model_.menuVoice().caption(entry.item)));
    printmemo_->setAccessibleName(toQt(model_.message(MessageId::Screen)));
}

// The model's state overrides what the actions show. setChecked() emits toggled but not triggered,
// so updating a mark here does not start its command again.
void MainWindow::showMenu(const MainMenu& menu)
{
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!actions_[i]) continue;
        actions_[i]->setEnabled(menu.items[i].enabled);
        if (actions_[i]->isCheckable()) actions_[i]->setChecked(menu.items[i].checked);
    }
}

// The model builds the caption from the executable path, so this belongs after FormCreate().
void MainWindow::loadProgram(const std::string& path)
{
    model_.loadProgram(path);
    setWindowTitle(toQt(model_.caption()));
}

void MainWindow::startClick()
{
    runReportingErrors(core_.host, core_.app.languagebase, [this] { model_.startClick(); });
}

void MainWindow::exitClick()
{
    runReportingErrors(core_.host, core_.app.languagebase, [this] {
        // If saving throws, no step is returned and the window stays open with the error shown.
        // close() leads to closeEvent(), which asks the model again and so saves a second time;
        // during a run the process is ended directly instead.
        switch (model_.exitClick()) {
        case ExitStep::CloseWindow: close(); break;
        case ExitStep::ReleaseAndEnd: releaseAndEnd();
        }
    });
}

void MainWindow::keyDown(const KeyEvent& key)
{
    runReportingErrors(core_.host, core_.app.languagebase, [&] {
        const MainKeyOutcome outcome = keys_.FormKeyDown(key, keyFilter_->held());
        // A shortcut whose command is disabled reaches the window as a key.
        if (key.ctrl && !key.alt && key.vk >= 'A' && key.vk <= 'Z')
            model_.shortcutPressed(static_cast<char>(key.vk));
        switch (outcome) {
        case MainKeyOutcome::None: break;
        case MainKeyOutcome::OpenReview: windows_.openvirtualscreen(); break;
        case MainKeyOutcome::SaveAndEnd:
            // A save that throws skips the release below: the error is shown and the process goes
            // on.
            model_.saveBeforeEnd();
            releaseAndEnd();
        }
    });
}

// Answers true even when the handler failed and its error was shown. The character is passed on as
// a string of length one.
bool MainWindow::keyPress(char typed)
{
    runReportingErrors(core_.host, core_.app.languagebase, [&] { keys_.FormKeyPress(std::string(1, typed), keyFilter_->held()); });
    return true;
}

void MainWindow::keyUp(const KeyEvent& key)
{
    runReportingErrors(core_.host, core_.app.languagebase, [&] { keys_.FormKeyUp(key, keyFilter_->held()); });
}

// The sound goes first, since its objects have to be released while the process is still running.
void MainWindow::releaseAndEnd()
{
    windows_.releaseSound();
    windows_.endProcess();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // FormClose() reports a failed save itself, so the steps below follow in either case. The
    // image is saved before the sound is released.
    const CloseStep step = model_.FormClose();
    windows_.releaseSound();
    // A wait still on the stack (a run, or a command's speech) would go on with the released
    // objects and never end: the process ends here.
    if (step == CloseStep::ReleaseAndEnd || core_.host.insideWait()) windows_.endProcess();
    // Reached on an ordinary close with no run or wait in progress; the window then closes through
    // Qt as usual.
    event->accept();
}

}  // namespace tarvika
