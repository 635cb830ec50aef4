/*
 * Mirrors the text screen in a plain text widget, one text block per screen row, so a row number
 * serves directly as a block number. Small changes edit the document in place, and the whole text
 * is rebuilt when the blocks no longer match the rows.
 */
#include "app/screen_memo.h"

#include "host/qt_text.h"

#include <QFontDatabase>
#include <QTextBlock>

namespace tarvika {

ScreenMemo::ScreenMemo(const TextScreen& screen, QWidget* parent) : QPlainTextEdit(parent), screen_(screen)
{
    setObjectName("printmemo");
    setReadOnly(true);
    // The caret stays visible in a read-only memo, so the cursor's place can be seen and followed.
    setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    showAll();
}

void ScreenMemo::showAll()
{
    QStringList lines;
    for (int row = 0; row < TextScreen::kRows; ++row) lines << toQt(screen_.line(row));
    setPlainText(lines.join('\n'));
}

void ScreenMemo::lineChanged(int row)
{
    const QTextBlock block = document()->findBlockByNumber(row);
    if (!block.isValid()) return showAll();
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(toQt(screen_.line(row)));
}

void ScreenMemo::scrolled()
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    // The selection runs to the start of the second block, so the line break goes along with the
    // first row's text. The block added at the end is empty and brings the count back to the
    // number of rows.
    cursor.removeSelectedText();
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    if (document()->blockCount() != TextScreen::kRows) showAll();
}

void ScreenMemo::cleared()
{
    showAll();
}

void ScreenMemo::cursorMoved(int row, int column)
{
    const QTextBlock block = document()->findBlockByNumber(row);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    // A block's length includes its separator, so the last caret position is one less: for "abc"
    // the length is 4, and column 10 is limited to 3.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::min(column, block.length() - 1));
    setTextCursor(cursor);
    ensureCursorVisible();
}

}  // namespace tarvika
