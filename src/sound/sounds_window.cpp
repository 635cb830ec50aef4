/*
 * Shows the sounds model in a Qt dialog and feeds the user's clicks, slider moves and focus
 * changes back to it. A click or slider move goes to the model first, then showModel copies the
 * model's state to the widgets, so what is shown follows the model. Window activation allows the
 * volume preview and has the focused control spoken; later focus moves inside the dialog are
 * reported by the event filter.
 */
#include "sound/sounds_window.h"

#include "host/qt_text.h"
#include "messages/user_error.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <exception>

namespace tarvika {

SoundsWindow::SoundsWindow(SoundsModel& model, QWidget* parent) : QDialog(parent), model_(model)
{
    setObjectName("soundsWindow");
    setModal(true);

    // Creation order is Qt's default tab order: voice, device sounds, slider, OK, Cancel, as
    // SoundsControl lists them. The label takes no focus.
    voicecheckbox = new QCheckBox(this);
    voicecheckbox->setObjectName("voicecheckbox");
    tarvikasoundschk = new QCheckBox(this);
    tarvikasoundschk->setObjectName("tarvikasoundschk");
    sndvoltrackbar = new QSlider(Qt::Horizontal, this);
    sndvoltrackbar->setObjectName("sndvoltrackbar");
    sndvoltrackbar->setTickPosition(QSlider::TicksBelow);
    sndvoltrackbar->setTickInterval(10);
    sndvolstatic = new QLabel(this);
    sndvolstatic->setObjectName("sndvolstatic");
    sndvolstatic->setBuddy(sndvoltrackbar);
    okbitbtn = new QPushButton(this);
    okbitbtn->setObjectName("okbitbtn");
    okbitbtn->setDefault(true);
    cancelbitbtn = new QPushButton(this);
    cancelbitbtn->setObjectName("cancelbitbtn");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okbitbtn);
    buttons->addWidget(cancelbitbtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(voicecheckbox);
    layout->addWidget(tarvikasoundschk);
    layout->addWidget(sndvolstatic);
    layout->addWidget(sndvoltrackbar);
    layout->addLayout(buttons);

    connect(okbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelbitbtn, &QPushButton::clicked, this, &QDialog::reject);
    // Only the user's acts reach the model; showing its state does not emit these.
    connect(voicecheckbox, &QCheckBox::clicked, this, [this](bool checked) {
        // The model is told first, as showModel and the announcement both read it.
        model_.voicecheckboxClick(checked);
        showModel();
        model_.userToggled(SoundsControl::Voice);
    });
    connect(tarvikasoundschk, &QCheckBox::clicked, this, [this](bool checked) {
        // showModel then also enables or disables the slider, which follows this box.
        model_.tarvikasoundschkClick(checked);
        showModel();
        model_.userToggled(SoundsControl::DeviceSounds);
    });
    // Focus events go to the controls themselves, so the dialog sees them only through a filter.
    for (QWidget* w : {static_cast<QWidget*>(voicecheckbox), static_cast<QWidget*>(tarvikasoundschk),
                       static_cast<QWidget*>(sndvoltrackbar), static_cast<QWidget*>(okbitbtn),
                       static_cast<QWidget*>(cancelbitbtn)})
        w->installEventFilter(this);
    connect(sndvoltrackbar, &QSlider::valueChanged, this, [this](int value) {
        // An exception must not pass through Qt's signal delivery, hence the wrapper.
        runReportingErrors(model_.host(), model_.languagebase(), [&] { model_.moveVolume(value); });
        showModel();
    });

    model_.FormCreate();
    showModel();
}

void SoundsWindow::showModel()
{
    setWindowTitle(toQt(model_.caption()));
    voicecheckbox->setText(toQt(model_.voicecheckboxCaption()));
    tarvikasoundschk->setText(toQt(model_.tarvikasoundschkCaption()));
    sndvolstatic->setText(toQt(model_.sndvolstatic()));
    okbitbtn->setText(toQt(model_.okbitbtn()));
    cancelbitbtn->setText(toQt(model_.cancelbitbtn()));

    voicecheckbox->setChecked(model_.voicecheckbox());
    tarvikasoundschk->setChecked(model_.tarvikasoundschk());
    const TrackBar& bar = model_.sndvoltrackbar();
    // Range and value changes would emit valueChanged and come back as user moves. The range is
    // set first because a new slider ends at 99 and would hold a position of 100 down to that.
    const QSignalBlocker blocker(sndvoltrackbar);
    sndvoltrackbar->setRange(bar.min(), bar.max());
    sndvoltrackbar->setValue(bar.position());
    sndvoltrackbar->setEnabled(bar.enabled());
}

bool SoundsWindow::showModal()
{
    showModel();
    voicecheckbox->setFocus();
    return exec() == QDialog::Accepted;
}

void SoundsWindow::done(int result)
{
    // Both buttons and Escape end here; with the model inactive no further preview sounds.
    model_.setActive(false);
    QDialog::done(result);
}

SoundsControl SoundsWindow::control(const QObject* widget) const
{
    if (widget == voicecheckbox) return SoundsControl::Voice;
    if (widget == tarvikasoundschk) return SoundsControl::DeviceSounds;
    if (widget == sndvoltrackbar) return SoundsControl::Volume;
    if (widget == okbitbtn) return SoundsControl::Ok;
    return SoundsControl::Cancel;
}

bool SoundsWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        model_.setActive(true);
        // No focused widget gives null, which control() takes for Cancel.
        model_.FormActivate(control(focusWidget()));
    } else if (event->type() == QEvent::WindowDeactivate) {
        model_.setActive(false);
    }
    return QDialog::event(event);
}

bool SoundsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The focus coming back with the window is no move to a control, nor is the focus the dialog
    // hands its control as it is shown: the activation speaks then.
    if (event->type() == QEvent::FocusIn && isActiveWindow()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Tabbing onto the slider is spoken here, while returning from another window carries
        // ActiveWindowFocusReason and is left to event().
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) model_.controlEntered(control(watched));
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tarvika
