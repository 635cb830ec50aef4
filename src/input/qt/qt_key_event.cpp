#include "input/qt/qt_key_event.h"

#include "input/keys/virtual_keys.h"
#include "text/cp1250.h"

#include <QKeyEvent>

namespace tarvika {

namespace {

// X keycodes (evdev code + 8) of a PC keyboard, by the US key cap at that position.
int virtualKeyAtPosition(std::uint32_t scanCode)
{
    static const char* const rows[] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const std::uint32_t rowStarts[] = {10, 24, 38, 52};
    for (int r = 0; r < 4; ++r) {
        const std::string row = rows[r];
        if (scanCode >= rowStarts[r] && scanCode < rowStarts[r] + row.size()) return row[scanCode - rowStarts[r]];
    }
    switch (scanCode) {
    case 20: return vk::OemMinus;
    case 21: return vk::OemPlus;
    case 34: return vk::Oem4;
    case 35: return vk::Oem6;
    case 47: return vk::Oem1;
    case 48: return vk::Oem7;
    case 49: return vk::Oem3;
    case 51: return vk::Oem5;
    case 59: return vk::OemComma;
    case 60: return vk::OemPeriod;
    case 61: return vk::Oem2;
    case 94: return vk::Oem102;
    default: return 0;
    }
}

bool isBrailleKeyPosition(std::uint32_t scanCode)
{
    // F D S on the left hand, J K L on the right.
    return scanCode == 41 || scanCode == 40 || scanCode == 39 || scanCode == 44 || scanCode == 45 || scanCode == 46;
}

int virtualKeyOfNamedKey(int key)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vk::F1 + (key - Qt::Key_F1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return vk::LetterA + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return vk::Digit0 + (key - Qt::Key_0);
    switch (key) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return vk::Menu;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_CapsLock: return vk::Capital;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_Meta: return vk::LWin;
    case Qt::Key_Menu: return vk::Apps;
    case Qt::Key_NumLock: return vk::NumLock;
    case Qt::Key_ScrollLock: return vk::Scroll;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return vk::Oem1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return vk::OemPlus;
    case Qt::Key_Comma:
    case Qt::Key_Less: return vk::OemComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return vk::OemMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return vk::OemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question: return vk::Oem2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return vk::Oem3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return vk::Oem4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return vk::Oem5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return vk::Oem6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return vk::Oem7;
    default: return 0;
    }
}

int virtualKeyOf(const QKeyEvent& event)
{
    const std::uint32_t scanCode = event.nativeScanCode();
    const int key = event.key();
    if (scanCode != 0 && isBrailleKeyPosition(scanCode)) return virtualKeyAtPosition(scanCode);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return vk::LetterA + (key - Qt::Key_A);
    // Keypad keys carry their own scan codes; the typing keys are known by position.
    if (scanCode != 0 && !(event.modifiers() & Qt::KeypadModifier)) {
        if (const int positional = virtualKeyAtPosition(scanCode)) return positional;
    }
    return virtualKeyOfNamedKey(key);
}

}  // namespace

KeyEvent toKeyEvent(const QKeyEvent& event)
{
    KeyEvent k;
    k.vk = virtualKeyOf(event);
    k.scanCode = event.nativeScanCode();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    k.shift = modifiers & Qt::ShiftModifier;
    k.ctrl = modifiers & Qt::ControlModifier;
    k.alt = modifiers & Qt::AltModifier;
    // X gives Delete the text DEL; it types no character, like Home.
    if (event.type() == QEvent::KeyPress && k.vk != vk::Delete) k.text = utf8ToCp1250(event.text().toStdString());
    return k;
}

}  // namespace tarvika
