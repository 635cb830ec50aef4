/*
 * Shows the voice model in Qt widgets and passes the user's acts back to it. Widget signals, focus
 * events and window activation call a model method through runReportingErrors. After a pick, a
 * move or an activation, showModel copies the model's state into the widgets, with the signals of
 * the list and sliders blocked so that drawing does not count as a user's act. showModal runs the
 * dialog, and done tells the model that it has closed.
 */
#include "speech/voice_window.h"

#include "host/qt_text.h"
#include "messages/user_error.h"

#include <QAccessible>
#include <QGridLayout>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <exception>

namespace tarvika {

namespace {

// Gives the grid its rows from top to bottom.
constexpr VoiceTrack kTracks[] = {VoiceTrack::Pitch, VoiceTrack::Speed, VoiceTrack::Volume};

// The parent owns the slider and deletes it with the dialog.
QSlider* newTrackBar(QWidget* parent, const char* name)
{
    auto* bar = new QSlider(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setTickPosition(QSlider::TicksBelow);
    return bar;
}

// A caption as a screen reader should say it: without the accelerator marker.
QString withoutAccelerator(const QString& caption)
{
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A marker is skipped and the character after it is copied as it stands: "&Voices" gives
        // "Voices", and "A && B" gives "A & B". A lone marker at the end is dropped.
        if (caption[i] == u'&' && ++i == caption.size()) break;
        plain += caption[i];
    }
    return plain;
}

// The buddy is the widget that gets the focus when the label's accelerator is pressed.
QLabel* newLabel(QWidget* parent, const char* name, QWidget* buddy)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

VoiceWindow::VoiceWindow(VoiceModel& model, QWidget* parent) : QDialog(parent), model_(model)
{
    setObjectName("voiceWindow");
    setModal(true);

    // Qt's Tab order follows the order of creation, so the focus moves from the list over pitch,
    // speed and volume to the two buttons. Moving these lines changes it.
    voicelist = new QListWidget(this);
    voicelist->setObjectName("voicelist");
    voicestatic = newLabel(this, "voicestatic", voicelist);
    pitchtb = newTrackBar(this, "pitchtb");
    pitchstatic = newLabel(this, "pitchstatic", pitchtb);
    speedtb = newTrackBar(this, "speedtb");
    speedstatic = newLabel(this, "speedstatic", speedtb);
    volumetb = newTrackBar(this, "volumetb");
    volumestatic = newLabel(this, "volumestatic", volumetb);
    choosevoicebitbtn = new QPushButton(this);
    choosevoicebitbtn->setObjectName("choosevoicebitbtn");
    // Enter presses this button unless the focus is on another push button.
    choosevoicebitbtn->setDefault(true);
    closebitbtn = new QPushButton(this);
    closebitbtn->setObjectName("closebitbtn");

    auto* tracks = new QGridLayout;
    int row = 0;
    for (VoiceTrack t : kTracks) {
        tracks->addWidget(label(t), row, 0);
        tracks->addWidget(slider(t), row++, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(choosevoicebitbtn);
    buttons->addWidget(closebitbtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(voicestatic);
    layout->addWidget(voicelist);
    layout->addLayout(tracks);
    layout->addLayout(buttons);

    // Focus events go to the child widgets and not to the dialog, so eventFilter sees them only
    // through these installations. The casts give the braced list one element type.
    for (QWidget* w : {static_cast<QWidget*>(voicelist), static_cast<QWidget*>(pitchtb),
                       static_cast<QWidget*>(speedtb), static_cast<QWidget*>(volumetb),
                       static_cast<QWidget*>(choosevoicebitbtn), static_cast<QWidget*>(closebitbtn)})
        w->installEventFilter(this);

    // Both accept and reject end in done, where the model is told of the closing.
    connect(choosevoicebitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(closebitbtn, &QPushButton::clicked, this, &QDialog::reject);
    // Only the user's acts reach the model; showing its state blocks these signals.
    connect(voicelist, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current entry. The redraw afterwards shows the entry
        // the model holds, also when it did not take the row.
        runReportingErrors(model_.host(), model_.languagebase(), [&] { model_.pickVoice(row); });
        showModel();
    });
    // The track is captured by value, because the loop variable is gone by the time a slider
    // moves.
    for (VoiceTrack t : kTracks)
        connect(slider(t), &QSlider::valueChanged, this, [this, t](int value) {
            runReportingErrors(model_.host(), model_.languagebase(), [&] { model_.moveTrack(t, value); });
            showModel();
        });

    // Has to come before the first showModel, which takes the captions and the voice list that
    // this call sets.
    runReportingErrors(model_.host(), model_.languagebase(), [this] { model_.FormCreate(); });
    showModel();
}

// Volume leaves the switch for the last return, so the function returns a slider on each path;
// label is built the same way.
QSlider* VoiceWindow::slider(VoiceTrack track) const
{
    switch (track) {
    case VoiceTrack::Pitch: return pitchtb;
    case VoiceTrack::Speed: return speedtb;
    case VoiceTrack::Volume: break;
    }
    return volumetb;
}

QLabel* VoiceWindow::label(VoiceTrack track) const
{
    switch (track) {
    case VoiceTrack::Pitch: return pitchstatic;
    case VoiceTrack::Speed: return speedstatic;
    case VoiceTrack::Volume: break;
    }
    return volumestatic;
}

void VoiceWindow::showModel()
{
    setWindowTitle(toQt(model_.caption()));
    voicestatic->setText(toQt(model_.voicestatic()));
    // A list's accessible name does not come from its label. Set only on a change: every setting
    // tells the screen reader that the name changed.
    if (const QString name = withoutAccelerator(voicestatic->text()); voicelist->accessibleName() != name)
        voicelist->setAccessibleName(name);
    choosevoicebitbtn->setText(toQt(model_.choosevoicebitbtn()));
    closebitbtn->setText(toQt(model_.closebitbtn()));

    {
        // clear and setCurrentRow emit currentRowChanged, which would call pickVoice and fetch a
        // voice merely because the list is drawn.
        const QSignalBlocker blocker(voicelist);
        const auto& titles = model_.voicetitles();
        // The list is rebuilt only when a title differs. This method also runs from the list's own
        // currentRowChanged handler, where deleting the items would pull them away under the
        // running signal. Equal counts are checked first, so the loop's index fits both lists.
        bool same = voicelist->count() == static_cast<int>(titles.size());
        for (int i = 0; same && i < voicelist->count(); ++i)
            same = voicelist->item(i)->text() == QString::fromStdString(titles[static_cast<std::size_t>(i)]);
        if (!same) {
            voicelist->clear();
            for (const std::string& title : titles) voicelist->addItem(QString::fromStdString(title));
        }
        // An index of -1 leaves no row current.
        voicelist->setCurrentRow(model_.itemIndex());
    }
    for (VoiceTrack t : kTracks) {
        const TrackBar& bar = model_.track(t);
        QSlider* s = slider(t);
        const QSignalBlocker blocker(s);
        // The range goes in before the value, because a slider clamps its value to its range: with
        // Qt's initial 0 to 99, a speed of 150 would end up as 99.
        s->setRange(bar.min(), bar.max());
        s->setValue(bar.position());
        s->setTickInterval(bar.frequency());
        s->setEnabled(bar.enabled());
        label(t)->setText(toQt(model_.trackCaption(t)));
        label(t)->setEnabled(model_.labelEnabled(t));
    }
}

bool VoiceWindow::showModal()
{
    // The model can change between creation and opening: voiceClick prepares the stored voice just
    // before this call.
    showModel();
    voicelist->setFocus();
    return exec() == QDialog::Accepted;
}

void VoiceWindow::done(int result)
{
    // Clears the model's flags before exec returns, so the saving and loading in voiceClick
    // neither cut speech through resetIfActive nor speak the restored values.
    model_.FormClose();
    QDialog::done(result);
}

bool VoiceWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // Set before FormActivate, so the model already counts as active when it speaks. After
        // deactivation, changes to the voice or the bars are no longer read out.
        model_.setActive(true);
        runReportingErrors(model_.host(), model_.languagebase(), [this] { model_.FormActivate(); });
        showModel();
    } else if (event->type() == QEvent::WindowDeactivate) {
        model_.setActive(false);
    }
    return QDialog::event(event);
}

void VoiceWindow::focusCurrentVoice()
{
    // This runs from a queued call, so the focus may have left the list since then, or the list
    // may have no current entry.
    if (!QAccessible::isActive() || !voicelist->hasFocus() || voicelist->currentRow() < 0) return;
    QAccessibleEvent focus(voicelist, QAccessible::Focus);
    focus.setChild(voicelist->currentRow());
    QAccessible::updateAccessibility(&focus);
}

bool VoiceWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A list that gets the focus is announced as the list ("list with 131 items"), not by its
    // chosen voice; once the list's own focus notice is out, the current entry is named instead.
    if (watched == voicelist && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(this, [this] { focusCurrentVoice(); }, Qt::QueuedConnection);
    // The focus coming back with the window is no move to a control: the activation speaks then.
    const auto entered = [event] {
        // The type is checked first, because only a FocusIn or FocusOut event may be cast to
        // QFocusEvent.
        if (event->type() != QEvent::FocusIn) return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    };
    if (entered()) runReportingErrors(model_.host(), model_.languagebase(), [&] {
        if (watched == voicelist) model_.voicelistEnter();
        else if (watched == pitchtb) model_.trackEnter(VoiceTrack::Pitch);
        else if (watched == speedtb) model_.trackEnter(VoiceTrack::Speed);
        else if (watched == volumetb) model_.trackEnter(VoiceTrack::Volume);
        else if (watched == choosevoicebitbtn) model_.choosevoicebitbtnEnter();
        else if (watched == closebitbtn) model_.closebitbtnEnter();
    });
    // The event is passed on, so the widget still handles its own focus after the model has
    // spoken.
    return QDialog::eventFilter(watched, event);
}

}  // namespace tarvika
