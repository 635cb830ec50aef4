/*
 * Drives the voice dialog with real key and mouse events and checks what is spoken, which tags
 * reach the engine and what ends up in the settings file. Session builds a speech core around a
 * VoicesEngine, and runCommand opens the dialog through the model with a callback that plays the
 * user. Texts sent to the engine land in one log, which news() reads in pieces, so phrases can be
 * tied to the keys pressed just before. The callback gathers them, and they are compared after the
 * command has returned.
 */
#include "dialog_keys.h"
#include "host/sim_host.h"
#include "speech/voice_window.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace tarvika {

namespace {

using Heard = std::vector<std::string>;

// An engine with three voices whose attributes clamp to fixed ranges; it speaks each text in
// 10 ms per character on simulated time and logs what it says.
class VoicesEngine final : public TtsEngine {
public:
    VoicesEngine(SimHost& host, Heard& heard) : host_(host), heard_(heard) {}

    bool available() const override { return true; }
    std::vector<std::string> voices() const override { return {"Adam", "Jakub", "Eva"}; }
    void select(std::size_t index) override { selected = static_cast<int>(index); }
    void registerSink(TtsNotifySink* sink) override { sink_ = sink; }
    void textData(const std::string& text) override
    {
        heard_.push_back(text);
        // A text starts when the one before it ends, or now if the engine is idle. At time 0,
        // texts of 10 and 5 characters end at 100 and 150 ms.
        endsAt_ = std::max(host_.now(), endsAt_) + 10 * static_cast<std::int64_t>(text.size());
        const int generation = generation_;
        host_.post([this] { if (sink_) sink_->AudioStart(); });
        host_.schedule(endsAt_, [this, generation, end = endsAt_] {
            // Only the newest text may report the stop: in that example the check at 100 ms finds
            // endsAt_ at 150 and stays silent. The generation drops stops scheduled before a
            // reset, even if a later text happens to end at the same time.
            if (generation == generation_ && end == endsAt_ && sink_) sink_->AudioStop();
        });
    }
    void audioReset() override
    {
        ++resets;
        ++generation_;
        endsAt_ = host_.now();
        host_.post([this] { if (sink_) sink_->AudioStop(); });
    }
    void inject(const std::string& tag) override { tags.push_back(tag); }

    bool speedGet(std::uint32_t& v) override { return v = speed, true; }
    // An out-of-range value is clamped and still reported as success, so a request for 500 leaves
    // 450.
    bool speedSet(std::uint32_t v) override { return speed = std::clamp(v, 80u, 450u), true; }
    bool pitchGet(std::uint16_t& v) override { return v = pitch, true; }
    bool pitchSet(std::uint16_t v) override { return pitch = std::min<std::uint16_t>(v, 99), true; }
    bool volumeGet(std::uint32_t& v) override { return v = volume, true; }
    bool volumeSet(std::uint32_t v) override { return volume = std::min(v, 0xFFFFu), true; }

    int selected = -1;
    int resets = 0;
    std::vector<std::string> tags;

private:
    // inject() only logs tags and leaves these fields alone; just the setters change them. The
    // volume 0xC800 is 51200, or 200 * 256, which the dialog shows as 200.
    std::uint32_t speed = 175, volume = 0xC800;
    std::uint16_t pitch = 50;
    SimHost& host_;
    Heard& heard_;
    TtsNotifySink* sink_ = nullptr;
    std::int64_t endsAt_ = 0;
    int generation_ = 0;
};

// The speech core on simulated time with the engine bound, in English.
struct VoiceWorld {
    // Runs after all members are built but before Session creates its dialog, so the dialog never
    // meets an unbound engine. The member order matters too: the engine keeps references to host
    // and heard, which must be declared before it.
    VoiceWorld() { binding.setup(&engine); }

    QTemporaryDir folder;
    SimHost host;
    Heard heard;
    SpeechState state;
    VoicesEngine engine{host, heard};
    EngineBinding binding{state};
    Speech speech{state, host, binding};
    // The tests take the absence of this file as proof that nothing was stored, so nothing here
    // may create it in advance.
    Settings settings{folder.filePath("t.ini").toStdString()};
    int languagebase = 2000;
    ScreenReader reader;
    VoiceModel model{{state, binding, speech, settings, languagebase, host, reader}};
};

struct Session : VoiceWorld {
    VoiceWindow dialog{model};
};

QString accessibleName(QWidget* w)
{
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
}

}  // namespace

// Real key and mouse events in the voice dialog while the Voice command shows it.
class VoiceWindowTest : public QObject {
    Q_OBJECT

    // Runs the Voice command; `user` acts once the dialog is shown and active.
    static void runCommand(Session& s, const std::function<void(VoiceWindow&)>& user)
    {
        // Must be queued before voiceClick, which returns only once the dialog has closed; the
        // callback runs from the event loop in between. That also keeps the captured references
        // valid. A failed QCOMPARE in `user` leaves only that callback, so the checks after
        // runCommand still run.
        QTimer::singleShot(0, &s.dialog, [&] {
            QApplication::setActiveWindow(&s.dialog);
            if (QTest::qWaitForWindowActive(&s.dialog)) user(s.dialog);
            else qWarning("the dialog never became active");
            // A failed check inside must not leave the dialog waiting.
            if (s.dialog.isVisible()) s.dialog.reject();
        });
        s.model.voiceClick(s.dialog, "main");
    }
    static void key(VoiceWindow& d, Qt::Key k) { QTest::keyClick(d.focusWidget(), k); }
    // What was said since the last call.
    static QStringList news(Session& s)
    {
        QStringList said;
        for (std::size_t i = seen_; i < s.heard.size(); ++i) said << QString::fromStdString(s.heard[i]);
        // Moves the mark to the end of the log, so a call whose result is ignored serves to
        // discard earlier phrases.
        seen_ = s.heard.size();
        return said;
    }
    static inline std::size_t seen_ = 0;

private slots:
    // Each test starts with a fresh Session and an empty log; a mark left from the test before
    // would hide its first phrases.
    void init() { seen_ = 0; }

    void enterAndSpacePressTheFocusedButtonAndTheDefaultStaysInTheList()
    {
        Session s;
        QStringList faults;
        // The helper disconnects the buttons' clicked signals, so no press closes the dialog and
        // runCommand's reject() ends the command.
        runCommand(s, [&](VoiceWindow& d) { faults = test::checkButtonKeys(d); });
        QCOMPARE(faults, QStringList());
    }

    void everyControlHasANameForTheScreenReader()
    {
        Session s;
        VoiceWindow& d = s.dialog;
        // The dialog is constructed but not run here, so these checks see its state before the
        // Voice command.
        QCOMPARE(d.windowTitle(), QString("Voice settings"));
        QCOMPARE(d.voicelist->count(), 3);
        QCOMPARE(d.voicelist->currentItem()->text(), QString("Jakub"));
        QVERIFY(!d.pitchtb->isEnabled());
        QVERIFY(!d.volumestatic->isEnabled());
        const struct {
            QWidget* control;
            const char* name;
        } cases[] = {{d.voicelist, "Voices"},  {d.pitchtb, "Pitch"},           {d.speedtb, "Speed"},
                     {d.volumetb, "Volume"},   {d.choosevoicebitbtn, "Choose voice"}, {d.closebitbtn, "Close"}};
        for (const auto& c : cases) QCOMPARE(accessibleName(c.control), QString(c.name));
        QCOMPARE(d.voicestatic->buddy(), d.voicelist);
        QCOMPARE(d.pitchstatic->buddy(), d.pitchtb);
        QCOMPARE(d.speedstatic->buddy(), d.speedtb);
        QCOMPARE(d.volumestatic->buddy(), d.volumetb);
    }

    void openingSpeaksOnceAndTheArrowsSpeakAndFetchEachVoice()
    {
        Session s;
        QStringList opened, walked;
        int fetchedLast = -1;
        runCommand(s, [&](VoiceWindow& d) {
            opened = news(s);
            QCOMPARE(d.focusWidget(), d.voicelist);
            key(d, Qt::Key_Down);
            QCOMPARE(d.voicelist->currentRow(), 2);
            key(d, Qt::Key_Up);
            key(d, Qt::Key_Up);
            QCOMPARE(d.voicelist->currentRow(), 0);
            // Already on the first row, so the list doesn't move and nothing is spoken: `walked`
            // holds a single "Adam" before "Pitch 50".
            key(d, Qt::Key_Up);
            fetchedLast = s.engine.selected;
            key(d, Qt::Key_Tab);
            QTest::keyClick(d.focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            walked = news(s);
            key(d, Qt::Key_Escape);
        });
        QCOMPARE(opened, (QStringList{"Voice settings", "Voices Jakub"}));
        QCOMPARE(walked, (QStringList{"Eva", "Jakub", "Adam", "Pitch 50", "Voices Adam"}));
        QCOMPARE(s.binding.selectedMode()->name, std::string("Adam"));
        QCOMPARE(fetchedLast, 1);  // walking fetches modes; only OK selects one
        QVERIFY(!s.dialog.isVisible());
        // `walked` was read just before Escape, so the only phrase left is the text handed to
        // voiceClick, spoken once the dialog has closed.
        QCOMPARE(news(s), QStringList{"main"});
        QVERIFY(!QFileInfo::exists(s.folder.filePath("t.ini")));  // Esc stores nothing
    }

    void trackBarKeysSendTheTagAndSpeakTheValueAndEnterStoresThem()
    {
        Session s;
        QStringList pitch, speed;
        runCommand(s, [&](VoiceWindow& d) {
            news(s);
            key(d, Qt::Key_Tab);
            QCOMPARE(d.focusWidget(), d.pitchtb);
            key(d, Qt::Key_Right);
            key(d, Qt::Key_Right);
            pitch = news(s);
            QCOMPARE(s.engine.tags.back(), std::string("\\Pit=52\\"));
            key(d, Qt::Key_Tab);
            key(d, Qt::Key_End);
            // End jumps from 175 straight to the maximum, so one value is spoken after the
            // control's name.
            speed = news(s);
            QCOMPARE(s.engine.tags.back(), std::string("\\Spd=450\\"));
            QCOMPARE(QAccessible::queryAccessibleInterface(d.speedtb)->valueInterface()->currentValue().toInt(),
                     450);
            key(d, Qt::Key_Return);
        });
        QCOMPARE(pitch, (QStringList{"Pitch 50", "51", "52"}));
        QCOMPARE(speed, (QStringList{"Speed 175", "450"}));
        QVERIFY(!s.dialog.isVisible());
        QCOMPARE(news(s).back(), QString("Voice selected."));
        const VoiceSettings stored = s.settings.readVoiceSettings();
        // The list and the volume bar were never touched, so Jakub and 200 are stored along with
        // the two moved values.
        QCOMPARE(std::make_tuple(stored.person, stored.pitch, stored.speed, stored.volume),
                 std::make_tuple(std::string("Jakub"), 52, 450, 200));
    }

    void closeByMouseKeepsTheMovedVolumeInTheEngineButStoresNothing()
    {
        Session s;
        QStringList said;
        runCommand(s, [&](VoiceWindow& d) {
            d.volumetb->setFocus(Qt::TabFocusReason);
            key(d, Qt::Key_PageDown);
            said = news(s);
            QTest::mouseClick(d.closebitbtn, Qt::LeftButton);
        });
        QCOMPARE(said.back(), QString("190"));
        // Page Down takes the bar from 200 to 190, and the tag carries 190 * 256 = 48640.
        QCOMPARE(s.engine.tags.back(), std::string("\\Vol=48640\\"));
        QCOMPARE(news(s).back(), QString("main"));
        QVERIFY(!QFileInfo::exists(s.folder.filePath("t.ini")));
    }
};

}  // namespace tarvika

// The class is defined in a .cpp file, so its moc output has to be included below for Q_OBJECT to
// link.
QTEST_MAIN(tarvika::VoiceWindowTest)
#include "voice_window_test.moc"
