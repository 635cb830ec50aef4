/*
 * Runs the real main window, its menu actions and its memo against a fake engine and a simulated
 * host. The window tests each build a World, which owns the core and answers the calls that would
 * open dialogs or end the process, and then make a window on it. Triggers and key events go in
 * through Qt, and results are read back from the memo's text, the key buffer, the core's state or
 * World's counters. Settings must be saved before the window is made if its captions are to follow
 * them. The tone timer and the about box are tested on their own, without a World.
 */
#include "app/about_box.h"
#include "app/qt_tone_timer.h"
#include "app/core.h"
#include "app/main_window.h"
#include "fake_engines.h"
#include "sim_tone_timer.h"
#include "input/data_entry_window.h"
#include "sound/bank/riff_wave.h"
#include "sound/bank/sound_bank_file.h"
#include "dialog_keys.h"

#include <QApplication>
#include <QMenuBar>
#include <QTextBlock>
#include <QTest>

namespace tarvika {

class MainWindowTest : public QObject {
    Q_OBJECT

    // The application around the main window: a fake engine on simulated time, no audio output.
    struct World : EngineSetup, BuiltInProgram, AppWindows, ProgramEnd {
        // Members are built in the order they are declared, so host must come before the timer and
        // the engine that take it, and both host and toneTimer before core.
        SimHost host;
        test::SimToneTimer toneTimer{host};
        test::FakeEngine engine{host};
        Core core{host, toneTimer, {.settingsFile = (QDir::tempPath() + "/main_window_test.ini").toStdString()}};
        // These three are references into core, shortcuts for the tests; a change through them is
        // a change of the core itself.
        AppState& app = core.app;
        Runtime& runtime = core.runtime;
        Settings& settings = core.settings;
        // What the Basic program does when Start is triggered; left empty, the run ends at once.
        std::function<void()> program;

        void setupSpeechEngine() override { core.engine.setup(&engine); }
        SoundPort* openSoundDevice() override { return nullptr; }
        void run() override
        {
            if (program) program();
        }
        void aboutClick() override {}
        void environmentClick() override {}
        void voiceClick() override {}
        void soundsClick() override {}
        // Opens nothing and only counts, so a test can tell Up opening the review from Up taken as
        // an ordinary key.
        void openvirtualscreen() override { ++reviews; }
        int reviews = 0;
        void releaseSound() override {}
        void endProcess() override { ++ends; }
        // Shares the counter with endProcess: a test sees that an end was asked for, not which of
        // the two ways was taken, and the test process goes on.
        void saveAndEnd() override { ++ends; }
        int ends = 0;

        // World must be declared before the window it makes, as the tests do: locals are destroyed
        // in reverse order, so the window goes while the core and the callbacks given to it still
        // exist.
        std::unique_ptr<MainWindow> makeWindow()
        {
            auto window = std::make_unique<MainWindow>(core, *this, *this, *this);
            // The window title starts with the file name of this path, which captionsMenuAndScreen
            // checks.
            window->FormCreate(QCoreApplication::applicationFilePath().toStdString());
            return window;
        }
    };

    static QString text(const char* utf8) { return QString::fromUtf8(utf8); }

private slots:
    // Qt Test calls this once, before the first test. The current folder is changed first because
    // sounds.dat is opened by a relative name and has to land in the temporary folder.
    void initTestCase()
    {
        QDir::setCurrent(QDir::tempPath());
        const std::int16_t samples[] = {0, 100, 0};
        const auto bank = writeSoundBank({{"beep", false, 0, writeRiffWave16(samples, 22050)}});
        QFile file("sounds.dat");
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The QFile is closed when it goes out of scope at the end of this function, so the bank
        // is fully on disk before a test starts.
        file.write(reinterpret_cast<const char*>(bank.data()), static_cast<qint64>(bank.size()));
    }
    // Qt Test calls this before each test function. Without it a language saved by englishMenu
    // would still be in the file for the tests that expect Czech captions. A missing file does no
    // harm, as the result of remove is not looked at.
    void init() { QFile::remove(QDir::tempPath() + "/main_window_test.ini"); }

    void captionsMenuAndScreen()
    {
        World world;
        auto window = world.makeWindow();
        QCOMPARE(window->windowTitle(), QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
                                            text(" - Překladač Tarvika Basicu"));
        QCOMPARE(window->size(), QSize(500, 350));

        // The & marks the menu letter, which is separate from the shortcut: "Kon&ec" has the
        // letter e and no shortcut. An empty shortcut in a row is compared too, so it states that
        // the item has none.
        const struct {
            MenuItem item;
            const char* caption;
            QKeySequence shortcut;
        } items[] = {
            {MenuItem::ProgramMenu, "&Program", {}},
            {MenuItem::Start, "&Spustit", QKeySequence("Ctrl+S")},
            {MenuItem::Exit, "Kon&ec", {}},
            {MenuItem::SettingsMenu, "Na&stavení", {}},
            {MenuItem::BrailleKeyboard, "&Braillská klávesnice", QKeySequence("Ctrl+B")},
            {MenuItem::Sounds, "&Zvuky...", QKeySequence("Ctrl+D")},
            {MenuItem::Voice, "&Hlas...", QKeySequence("Ctrl+H")},
            {MenuItem::UseSystemVoice, "&Používat systémovou hlasovou službu", QKeySequence("Ctrl+P")},
            {MenuItem::Environment, "Prostř&edí...", QKeySequence("Ctrl+E")},
            {MenuItem::HelpMenu, "Ná&pověda", {}},
            {MenuItem::About, "O progr&amu", {}},
        };
        for (const auto& item : items) {
            QCOMPARE(window->action(item.item)->text(), text(item.caption));
            QCOMPARE(window->action(item.item)->shortcut(), item.shortcut);
        }
        QVERIFY(window->action(MenuItem::BrailleKeyboard)->isCheckable());
        QVERIFY(window->action(MenuItem::UseSystemVoice)->isCheckable());

        QVERIFY(window->printmemo()->isReadOnly());
        // All 24 rows of the screen exist as text blocks before anything is printed.
        QCOMPARE(window->printmemo()->document()->blockCount(), 24);
        QVERIFY(!window->Timer()->isActive());
    }

    void englishMenu()
    {
        World world;
        // Saved before makeWindow, since the captions are expected in this language as soon as the
        // window is made.
        world.settings.savelanguage(2000);
        auto window = world.makeWindow();
        QCOMPARE(window->action(MenuItem::ProgramMenu)->text(), text("&Program"));
        QCOMPARE(window->action(MenuItem::Start)->text(), text("&Start"));
        QCOMPARE(window->action(MenuItem::Exit)->text(), text("&Exit"));
        DataEntryWindow dataEntry(world.core.dataEntry, world);
        QCOMPARE(dataEntry.windowTitle(), text("Enter data"));
    }

    void languageWithoutBlockGivesEmptyCaptions()
    {
        World world;
        world.settings.savelanguage(4000);
        auto window = world.makeWindow();
        // A language number without captions is not replaced by a default language: the texts come
        // out empty, and of the title only the file name and the separator remain.
        QCOMPARE(window->action(MenuItem::Start)->text(), QString());
        QVERIFY(window->windowTitle().endsWith(" - "));
    }

    void startDisablesTheRunItemsAndShowsReady()
    {
        World world;
        auto window = world.makeWindow();
        bool checked = false;
        // The items are disabled only while the program runs, so they have to be checked from
        // inside it. A failed QVERIFY returns from this lambda alone; checked then stays false and
        // the test stops at the check after the trigger.
        world.program = [&] {
            QVERIFY(!window->action(MenuItem::Start)->isEnabled());
            QVERIFY(!window->action(MenuItem::HelpMenu)->isEnabled());
            QVERIFY(window->action(MenuItem::Exit)->isEnabled());
            world.runtime.printtext("Vitaj", 0);
            checked = true;
        };
        // The trigger returns after the program has ended, so the results can be checked straight
        // away.
        window->action(MenuItem::Start)->trigger();
        QVERIFY(checked);
        QVERIFY(window->action(MenuItem::Start)->isEnabled());
        const QStringList lines = window->printmemo()->toPlainText().split('\n');
        QCOMPARE(lines.size(), 24);
        QVERIFY(lines[0].startsWith("Vitaj"));
        // The 0 given to printtext ended the line, so the closing word stands on the next row,
        // which is filled with spaces to the full 80 columns.
        QVERIFY(lines[1].startsWith("hotovo"));
        QCOMPARE(lines[1].size(), 80);
    }

    void printTouchesOnlyItsLinesAndKeepsTheCaretInView()
    {
        World world;
        auto window = world.makeWindow();
        window->show();
        QPlainTextEdit* memo = window->printmemo();
        QVERIFY(!memo->accessibleName().isEmpty());
        world.runtime.printtext("first", 0);

        QList<int> changedAt;
        // Records the row of each change in the document. Rewriting the whole text would report
        // row 0 or more than one change, and the comparison with the single entry 1 would fail.
        connect(memo->document(), &QTextDocument::contentsChange, this,
                [&](int position, int, int) { changedAt << memo->document()->findBlock(position).blockNumber(); });
        world.runtime.printtext("second", 1);
        QCOMPARE(changedAt, QList<int>{1});
        QCOMPARE(memo->textCursor().blockNumber(), 1);
        // With 1 as its second argument printtext does not end the line: the caret stays behind
        // the six letters of "second".
        QCOMPARE(memo->textCursor().positionInBlock(), 6);

        // Far past the bottom: the screen scrolls and the cursor's line stays visible.
        for (int i = 0; i < 40; ++i) world.runtime.printtext("line " + std::to_string(i), 0);
        QCOMPARE(memo->document()->blockCount(), 24);
        // Each print here ends its line and leaves the cursor on the row below, so the last text
        // stands on row 22 and the cursor on row 23, the last of the 24.
        QVERIFY(memo->toPlainText().split('\n')[22].startsWith("line 39"));
        QCOMPARE(memo->textCursor().blockNumber(), 23);
        QVERIFY(memo->viewport()->rect().contains(memo->cursorRect()));
    }

    void keysReachTheProgramThroughTheWindow()
    {
        World world;
        auto window = world.makeWindow();
        QWidget* memo = window->printmemo();
        std::string& keybuffer = world.core.runtimeState.keybuffer;

        QTest::keyPress(memo, Qt::Key_A, Qt::NoModifier);
        // A letter enters the buffer at its release, not at its press.
        QVERIFY(keybuffer.empty());
        // An auto-repeat release is synthetic: it never reaches the handlers.
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", true);
        QApplication::sendEvent(memo, &repeatRelease);
        QVERIFY(keybuffer.empty());
        QTest::keyRelease(memo, Qt::Key_A, Qt::NoModifier);
        QCOMPARE(keybuffer, std::string("a"));

        QTest::keyPress(memo, Qt::Key_Shift);
        QTest::keyPress(memo, Qt::Key_Up, Qt::ShiftModifier);
        // Shift with Up is taken at the press, unlike a letter.
        QCOMPARE(keybuffer, std::string(1, char(145)));
        QTest::keyRelease(memo, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyRelease(memo, Qt::Key_Shift);

        // Before the first Start, Up is an ordinary key; after it, Up alone opens the review.
        QTest::keyClick(memo, Qt::Key_Up);
        QCOMPARE(world.reviews, 0);
        // No program is set, so the run is over when trigger returns and the next Up comes after
        // it.
        window->action(MenuItem::Start)->trigger();
        QTest::keyClick(memo, Qt::Key_Up);
        QCOMPARE(world.reviews, 1);

        // A release of a key pressed elsewhere (before a dialog took the keys) is ignored.
        keybuffer = "x";
        QTest::keyRelease(memo, Qt::Key_B);
        QCOMPARE(keybuffer, std::string("x"));
    }

    void altF4SavesTheMemoryImageAndEnds()
    {
        World world;
        QDir::setCurrent(QDir::tempPath());
        // A file left by an earlier run must not pass for the one this test expects to be written.
        QFile::remove("ram.dat");
        auto window = world.makeWindow();
        world.runtime.basicpoke(262, 7);
        QTest::keyPress(window->printmemo(), Qt::Key_Alt);
        QTest::keyPress(window->printmemo(), Qt::Key_F4, Qt::AltModifier);
        QCOMPARE(world.ends, 1);
        // A separate image loaded from the file shows that the poked 7 reached the disk, not just
        // the running program's memory.
        RamImage image;
        image.loadramimage("ram.dat");
        QCOMPARE(int(image.basicpeek(262)), 7);
        QFile::remove("ram.dat");
    }

    // The six keys are found by their place on the keyboard: here a layout whose keys there type
    // other letters still types the cell of F, D, J and L, at the first release.
    void brailleChordByKeyPositionInAnyLayout()
    {
        World world;
        auto window = world.makeWindow();
        QWidget* memo = window->printmemo();
        InputState& input = world.core.input;
        input.braillemode = true;
        // The table has a single cell, so a character in the buffer can only come from this chord.
        input.brailletable.brlchars[0] = {"", "\xF2", "1246"};
        input.brailletable.brlcharcount = 1;
        std::string& keybuffer = world.core.runtimeState.keybuffer;

        const struct {
            quint32 scanCode;
            Qt::Key key;
            const char* text;
        } keys[] = {{46, Qt::Key_N, "n"}, {41, Qt::Key_U, "u"}, {44, Qt::Key_H, "h"}, {40, Qt::Key_E, "e"}};
        const auto send = [&](QEvent::Type type, int i) {
            // Built by hand because the event has to carry a native scan code that disagrees with
            // its key and text.
            QKeyEvent event(type, keys[i].key, Qt::NoModifier, keys[i].scanCode, 0, 0, keys[i].text);
            QApplication::sendEvent(memo, &event);
        };
        for (int i = 0; i < 4; ++i) send(QEvent::KeyPress, i);
        QVERIFY(keybuffer.empty());
        send(QEvent::KeyRelease, 2);
        QCOMPARE(keybuffer, std::string("\xF2"));
        // Emptied so that the three remaining releases can be seen to add nothing.
        keybuffer.clear();
        for (int i : {0, 3, 1}) send(QEvent::KeyRelease, i);
        QVERIFY(keybuffer.empty());
    }

    void brailleKeyboardItemShowsTheFramesState()
    {
        World world;
        auto window = world.makeWindow();
        QAction* braille = window->action(MenuItem::BrailleKeyboard);
        braille->trigger();
        QVERIFY(braille->isChecked());
        QVERIFY(world.core.input.braillemode);
        braille->trigger();
        QVERIFY(!braille->isChecked());
        QVERIFY(!world.core.input.braillemode);
    }

    void toneTimerOfIntervalZeroNeverTicks()
    {
        QTimer timer;
        QtToneTimer toneTimer;
        toneTimer.attach(&timer);
        int ticks = 0;
        toneTimer.setOnTick([&] { ++ticks; });
        toneTimer.start(0);
        // The wait runs the event loop, where a plain QTimer with interval 0 would fire again and
        // again.
        QTest::qWait(50);
        QCOMPARE(ticks, 0);
        toneTimer.start(10);
        QTRY_COMPARE_WITH_TIMEOUT(ticks, 1, 1000);
        // One start gives one tick: the timer is already stopped after it.
        QVERIFY(!timer.isActive());
        toneTimer.start(10);
        toneTimer.stop();
        QTest::qWait(50);
        // The stop came before the 10 ms were over, so the count stays at 1 after a wait of 50 ms.
        QCOMPARE(ticks, 1);
    }

    void aboutBox()
    {
        AboutBox box(2000);
        QCOMPARE(box.windowTitle(), text("About"));
        QCOMPARE(box.ProductName->text(), text("Tarvika Basic Interpreter"));
        QCOMPARE(box.Version->text(), text("version 1.7"));
        QVERIFY(box.Comments->text().isEmpty());
        QCOMPARE(box.OKButton->text(), text("&OK"));
        // As the default button it is also pressed by Enter in the dialog.
        QVERIFY(box.OKButton->isDefault());
        QCOMPARE(box.size(), QSize(298, 213));
        QCOMPARE(test::checkButtonKeys(box), QStringList());
    }
};

}  // namespace tarvika

// Creates the QApplication and runs the private slots as tests. The .moc include below is needed
// because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(tarvika::MainWindowTest)
#include "main_window_test.moc"
