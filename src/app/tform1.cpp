#include "app/tform1.h"

#include "host/qt_text.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QMenuBar>

namespace tarvika {

TForm1::TForm1(Core& core, EngineSetup& engines, BuiltInProgram& program, AppWindows& windows)
    : core_(core),
      windows_(windows),
      frame_(core, engines, *this, program),
      keys_(core.runtimeState, core.input, core.speech, core.deviceSounds, core.app.programstarted)
{
    setObjectName("Form1");
    resize(500, 350);

    printmemo_ = new ScreenMemo(core_.runtimeState.screen, this);
    setCentralWidget(printmemo_);
    core_.runtimeState.screen.setObserver(printmemo_);

    timer_ = new QTimer(this);
    timer_->setObjectName("Timer");
    timer_->setSingleShot(true);

    buildMenu();

    keyFilter_ = new QtKeyFilter(*printmemo_, *this);
    keyFilter_->watchWindow(this);
}

TForm1::~TForm1()
{
    core_.runtimeState.screen.setObserver(nullptr);
}

bool TForm1::FormCreate(const std::string& executablePath)
{
    const StartupOutcome outcome = frame_.FormCreate(executablePath);
    setWindowTitle(toQt(outcome.caption));
    setCaptions();
    showMenu(frame_.menu());
    return !outcome.endProcess;
}

QAction* TForm1::addItem(QMenu* menu, MenuItem item, const QKeySequence& shortcut)
{
    auto* action = menu->addAction(QString());
    action->setShortcut(shortcut);
    actions_[static_cast<std::size_t>(item)] = action;
    return action;
}

void TForm1::buildMenu()
{
    QMenu* program = menuBar()->addMenu(QString());
    actions_[static_cast<std::size_t>(MenuItem::Programmenu)] = program->menuAction();
    addItem(program, MenuItem::Startsubmenu, QKeySequence(Qt::CTRL | Qt::Key_S));
    addItem(program, MenuItem::opensubmenu, QKeySequence(Qt::CTRL | Qt::Key_O));
    addItem(program, MenuItem::exitsubmenu, {});

    QMenu* settings = menuBar()->addMenu(QString());
    actions_[static_cast<std::size_t>(MenuItem::settingsmenu)] = settings->menuAction();
    addItem(settings, MenuItem::braillekeyboarditem, QKeySequence(Qt::CTRL | Qt::Key_B));
    addItem(settings, MenuItem::soundssubmenu, QKeySequence(Qt::CTRL | Qt::Key_D));
    addItem(settings, MenuItem::Voicesubmenu, QKeySequence(Qt::CTRL | Qt::Key_H));
    addItem(settings, MenuItem::usesapi5submenu, QKeySequence(Qt::CTRL | Qt::Key_P));
    addItem(settings, MenuItem::environmentsubmenu, QKeySequence(Qt::CTRL | Qt::Key_E));

    QMenu* help = menuBar()->addMenu(QString());
    actions_[static_cast<std::size_t>(MenuItem::helpmenu)] = help->menuAction();
    addItem(help, MenuItem::aboutsubmenu, {});

    // Check items show a radio mark; each stands alone, and only the program sets its mark.
    for (MenuItem item : {MenuItem::braillekeyboarditem, MenuItem::usesapi5submenu}) {
        QAction* a = action(item);
        auto* group = new QActionGroup(this);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this] { showMenu(frame_.menu()); });
    }

    connect(action(MenuItem::Startsubmenu), &QAction::triggered, this, [this] { StartsubmenuClick(); });
    connect(action(MenuItem::exitsubmenu), &QAction::triggered, this, [this] { exitsubmenuClick(); });
    connect(action(MenuItem::opensubmenu), &QAction::triggered, this, [this] {
        runReportingErrors(core_.host, core_.app.languagebase, [this] { windows_.opensubmenuClick(); });
    });
    connect(action(MenuItem::braillekeyboarditem), &QAction::triggered, this, [this] {
        runReportingErrors(core_.host, core_.app.languagebase, [this] { frame_.braillekeyboarditemClick(); });
    });
    connect(action(MenuItem::aboutsubmenu), &QAction::triggered, this, [this] {
        runReportingErrors(core_.host, core_.app.languagebase, [this] { windows_.aboutsubmenuClick(); });
    });
    connect(action(MenuItem::environmentsubmenu), &QAction::triggered, this, [this] {
        runReportingErrors(core_.host, core_.app.languagebase, [this] { windows_.environmentsubmenuClick(); });
    });
    connect(action(MenuItem::Voicesubmenu), &QAction::triggered, this, [this] {
        runReportingErrors(core_.host, core_.app.languagebase, [this] { windows_.VoicesubmenuClick(); });
    });
    connect(action(MenuItem::soundssubmenu), &QAction::triggered, this, [this] {
        runReportingErrors(core_.host, core_.app.languagebase, [this] { windows_.soundssubmenuClick(); });
    });
    connect(action(MenuItem::usesapi5submenu), &QAction::triggered, this, [this] {
        runReportingErrors(core_.host, core_.app.languagebase, [this] { frame_.usesapi5submenuClick(); });
    });
}

void TForm1::setCaptions()
{
    const struct {
        MenuItem item;
        int message;
        const char* suffix;
    } captions[] = {
        {MenuItem::Programmenu, 2, ""},         {MenuItem::Startsubmenu, 3, ""},
        {MenuItem::opensubmenu, 95, "..."},
        {MenuItem::exitsubmenu, 33, ""},        {MenuItem::settingsmenu, 4, ""},
        {MenuItem::braillekeyboarditem, 46, ""}, {MenuItem::soundssubmenu, 20, "..."},
        {MenuItem::Voicesubmenu, 38, "..."},    {MenuItem::usesapi5submenu, 27, ""},
        {MenuItem::environmentsubmenu, 5, "..."}, {MenuItem::helpmenu, 34, ""},
        {MenuItem::aboutsubmenu, 35, ""},
    };
    for (const auto& c : captions) action(c.item)->setText(toQt(frame_.message(c.message) + c.suffix));
    printmemo_->setAccessibleName(toQt(frame_.message(26)));
}

void TForm1::showMenu(const MainMenu& menu)
{
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!actions_[i]) continue;
        actions_[i]->setEnabled(menu.items[i].enabled);
        if (actions_[i]->isCheckable()) actions_[i]->setChecked(menu.items[i].checked);
    }
}

void TForm1::loadProgram(const std::string& path)
{
    frame_.loadProgram(path);
    setWindowTitle(toQt(frame_.caption()));
}

void TForm1::StartsubmenuClick()
{
    runReportingErrors(core_.host, core_.app.languagebase, [this] { frame_.StartsubmenuClick(); });
}

void TForm1::exitsubmenuClick()
{
    runReportingErrors(core_.host, core_.app.languagebase, [this] {
        switch (frame_.exitsubmenuClick()) {
        case ExitStep::CloseWindow: close(); break;
        case ExitStep::ReleaseAndEnd: releaseAndEnd();
        }
    });
}

void TForm1::keyDown(const KeyEvent& key)
{
    runReportingErrors(core_.host, core_.app.languagebase, [&] {
        switch (keys_.FormKeyDown(key, keyFilter_->held())) {
        case MainKeyOutcome::None: break;
        case MainKeyOutcome::OpenReview: windows_.openvirtualscreen(); break;
        case MainKeyOutcome::SaveAndEnd:
            frame_.saveBeforeEnd();
            releaseAndEnd();
        }
    });
}

bool TForm1::keyPress(char typed)
{
    runReportingErrors(core_.host, core_.app.languagebase, [&] { keys_.FormKeyPress(std::string(1, typed), keyFilter_->held()); });
    return true;
}

void TForm1::keyUp(const KeyEvent& key)
{
    runReportingErrors(core_.host, core_.app.languagebase, [&] { keys_.FormKeyUp(key, keyFilter_->held()); });
}

void TForm1::releaseAndEnd()
{
    windows_.releaseSound();
    windows_.endProcess();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    const CloseStep step = frame_.FormClose();
    windows_.releaseSound();
    // A wait still on the stack (a run, or a command's speech) would go on with the released
    // objects and never end: the process ends here.
    if (step == CloseStep::ReleaseAndEnd || core_.host.insideWait()) windows_.endProcess();
    event->accept();
}

}  // namespace tarvika
