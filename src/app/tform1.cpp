#include "app/tform1.h"

#include "app/qt_text.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QMenuBar>

#include <cstdlib>

namespace tarvika {


TForm1::TForm1(Wiring wiring) : wiring_(std::move(wiring))
{
    setObjectName("Form1");
    resize(500, 350);

    printmemo_ = new QPlainTextEdit(this);
    printmemo_->setObjectName("printmemo");
    printmemo_->setReadOnly(true);
    printmemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    printmemo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setCentralWidget(printmemo_);

    timer_ = new QTimer(this);
    timer_->setObjectName("Timer");
    timer_->setSingleShot(true);
    if (wiring_.attachTimer) wiring_.attachTimer(timer_);

    FrameShell shell;
    shell.menuChanged = [this] { mirrorMenu(); };
    shell.setCaptions = [this] { setCaptions(); };
    shell.closeMainWindow = [this] { close(); };
    shell.releaseSound = [this] {
        if (wiring_.releaseSound) wiring_.releaseSound();
    };
    shell.terminate = [] { std::_Exit(0); };
    frame_ = std::make_unique<MainFrame>(wiring_.services, std::move(shell), wiring_.program);

    wiring_.services.runtimeState.screen.setObserver([this] { showScreen(); });
    buildMenu();
    const std::string caption =
        frame_->FormCreate(QCoreApplication::applicationFilePath().toStdString(), wiring_.startup);
    setWindowTitle(toQt(caption));
    showScreen();
}

TForm1::~TForm1()
{
    wiring_.services.runtimeState.screen.setObserver(nullptr);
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
        connect(a, &QAction::triggered, this, [this] { mirrorMenu(); });
    }

    connect(action(MenuItem::Startsubmenu), &QAction::triggered, this, [this] { StartsubmenuClick(); });
    connect(action(MenuItem::exitsubmenu), &QAction::triggered, this, [this] { exitsubmenuClick(); });
    connect(action(MenuItem::aboutsubmenu), &QAction::triggered, this, [this] { aboutsubmenuClick(); });
    connect(action(MenuItem::environmentsubmenu), &QAction::triggered, this, [this] { environmentsubmenuClick(); });
    mirrorMenu();
}

void TForm1::setCaptions()
{
    const struct {
        MenuItem item;
        int message;
        const char* suffix;
    } captions[] = {
        {MenuItem::Programmenu, 2, ""},         {MenuItem::Startsubmenu, 3, ""},
        {MenuItem::exitsubmenu, 33, ""},        {MenuItem::settingsmenu, 4, ""},
        {MenuItem::braillekeyboarditem, 46, ""}, {MenuItem::soundssubmenu, 20, "..."},
        {MenuItem::Voicesubmenu, 38, "..."},    {MenuItem::usesapi5submenu, 27, ""},
        {MenuItem::environmentsubmenu, 5, "..."}, {MenuItem::helpmenu, 34, ""},
        {MenuItem::aboutsubmenu, 35, ""},
    };
    for (const auto& c : captions) action(c.item)->setText(toQt(frame_->message(c.message) + c.suffix));
}

void TForm1::mirrorMenu()
{
    const MainMenu& menu = frame_->menu();
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!actions_[i]) continue;
        actions_[i]->setEnabled(menu.items[i].enabled);
        if (actions_[i]->isCheckable()) actions_[i]->setChecked(menu.items[i].checked);
    }
}

void TForm1::showScreen()
{
    const TextScreen& screen = wiring_.services.runtimeState.screen;
    QStringList lines;
    for (int row = 0; row < TextScreen::kRows; ++row) lines << toQt(screen.line(row));
    printmemo_->setPlainText(lines.join('\n'));
}

void TForm1::StartsubmenuClick()
{
    runReportingErrors(wiring_.services.host, [this] { frame_->StartsubmenuClick(); });
}

void TForm1::exitsubmenuClick()
{
    runReportingErrors(wiring_.services.host, [this] { frame_->exitsubmenuClick(); });
}

void TForm1::aboutsubmenuClick()
{
    runReportingErrors(wiring_.services.host, [this] {
        if (wiring_.showAbout) wiring_.showAbout();
    });
}

void TForm1::environmentsubmenuClick()
{
    runReportingErrors(wiring_.services.host, [this] {
        if (wiring_.showEnvironment) wiring_.showEnvironment();
    });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        closing_ = true;
        frame_->FormClose();
    }
    event->accept();
}

}  // namespace tarvika
