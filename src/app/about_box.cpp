/*
 * Builds the modal about box once, in the constructor, on a fixed pixel layout. Its texts are
 * looked up for the language base passed in, so a later change of language does not reach an
 * existing box. Qt parents own the widgets, and the member pointers are valid only while the
 * dialog lives.
 */
#include "app/about_box.h"

#include "host/qt_text.h"
#include "messages/resource_localizer.h"

#include <QApplication>
#include <QFrame>
#include <QScreen>
#include <QStyle>

namespace tarvika {

namespace {

QString messageText(int base, MessageId id) { return toQt(TResourceLocalizer::GetString(base, id)); }

}  // namespace

AboutBox::AboutBox(int languagebase, QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox");
    setModal(true);
    setFixedSize(298, 213);
    setWindowTitle(messageText(languagebase, MessageId::AboutCaption));

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(8, 8, 282, 161);

    auto* icon = new QLabel(panel);
    icon->setGeometry(8, 8, 65, 57);
    icon->setScaledContents(true);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(65, 57));

    ProductName = new QLabel(messageText(languagebase, MessageId::ProgramTitle), panel);
    ProductName->setObjectName("ProductName");
    ProductName->setGeometry(88, 16, 186, 16);

    Version = new QLabel(messageText(languagebase, MessageId::Version) + " 1.7", panel);
    Version->setObjectName("Version");
    Version->setGeometry(88, 40, 186, 16);

    Comments = new QLabel(panel);
    Comments->setObjectName("Comments");
    Comments->setWordWrap(true);
    Comments->setGeometry(8, 80, 266, 72);

    OKButton = new QPushButton(messageText(languagebase, MessageId::Ok), this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    // Centred across the dialog: (298 - 75) / 2 gives 111.
    OKButton->setGeometry(111, 178, 75, 25);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    // Subtracting the dialog's own centre turns the screen's centre into a top-left corner: with a
    // centre of (959, 519), less (148, 106), it moves to (811, 413).
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

}  // namespace tarvika
