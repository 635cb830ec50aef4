/*
 * Shows the copied screen text in a read-only memo inside a modal dialog and links that memo to
 * the review model. The model fills the memo through showScreenText and then blocks in showModal,
 * while the key filter hands each key back to the model together with the caret. Caret positions
 * are converted to the model's count, where a line break is two characters.
 */
#include "review/review_window.h"

#include "host/qt_text.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QVBoxLayout>

namespace tarvika {

ReviewWindow::ReviewWindow(ReviewModel& review, QWidget* parent) : QDialog(parent), review_(review)
{
    setObjectName("reviewWindow");
    setModal(true);
    resize(640, 420);

    virtualscrmemo = new QPlainTextEdit(this);
    virtualscrmemo->setObjectName("virtualscrmemo");
    virtualscrmemo->setReadOnly(true);
    // Must follow setReadOnly, which resets these flags; keyboard selection is what lets the arrow
    // keys move the caret in read-only text.
    virtualscrmemo->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Without wrapping, Up and Down move by exactly one screen line, which the model's line
    // numbers rely on.
    virtualscrmemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    virtualscrmemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    closebitbtn = new QPushButton(this);
    closebitbtn->setObjectName("closebitbtn");
    closebitbtn->setDefault(true);
    // The button never takes the focus, so keys keep going to the memo and through it to the
    // model.
    closebitbtn->setFocusPolicy(Qt::NoFocus);
    connect(closebitbtn, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closebitbtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(virtualscrmemo);
    layout->addLayout(buttons);

    keys_ = new QtKeyFilter(*virtualscrmemo, *this);
    review_.attachWindow(this);
    // The captions are fetched only here, so a language change after construction does not reach
    // this window.
    FormCreate();
}

ReviewWindow::~ReviewWindow()
{
    review_.attachWindow(nullptr);
}

void ReviewWindow::FormCreate()
{
    setWindowTitle(toQt(review_.caption()));
    virtualscrmemo->setAccessibleName(toQt(review_.caption()));
    closebitbtn->setText(toQt(review_.closeCaption()));
}

void ReviewWindow::showScreenText(const std::vector<std::string>& lines)
{
    // A line break inside a screen line is shown as a mark, so that the memo's lines stay the screen's.
    QString text;
    for (const std::string& line : lines) {
        QString shown = toQt(line);
        // One character replaces one character, so caret positions still match the model's text.
        shown.replace(QChar('\r'), QChar::ReplacementCharacter).replace(QChar('\n'), QChar::ReplacementCharacter);
        text += shown + QChar('\n');
    }
    virtualscrmemo->setPlainText(text);
    virtualscrmemo->moveCursor(QTextCursor::Start);
    virtualscrmemo->setFocus();
}

bool ReviewWindow::showModal()
{
    keys_->clear();
    return exec() == QDialog::Rejected;
}

MemoCaret ReviewWindow::caret() const
{
    // Every line before the caret's counts its characters and a line break of two.
    const QTextCursor cursor = virtualscrmemo->textCursor();
    const QTextBlock current = cursor.block();
    std::size_t position = static_cast<std::size_t>(cursor.positionInBlock());
    // A block's length includes its own separator, hence minus 1 before the two for CR LF. With
    // the caret at column offset 3 of the third line, after two lines of 80 characters, the
    // position is 3 + 82 + 82 = 167.
    for (QTextBlock block = virtualscrmemo->document()->begin(); block.isValid() && block != current;
         block = block.next())
        position += static_cast<std::size_t>(block.length() - 1) + 2;
    return {position, static_cast<std::size_t>(current.blockNumber())};
}

void ReviewWindow::keyDown(const KeyEvent& key)
{
    if (review_.virtualscrmemoKeyDown(key, caret()) == ReviewOutcome::Close) reject();
}

void ReviewWindow::keyUp(const KeyEvent& key)
{
    review_.virtualscrmemoKeyUp(key, caret());
}

void ReviewWindow::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->matches(QKeySequence::Cancel) || enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tarvika
