#pragma once

namespace tarvika::vk {

// Windows virtual-key codes, the numbers the key handlers are written in.
constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Menu = 18;  // Alt
constexpr int Pause = 19;
constexpr int Capital = 20;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int Prior = 33;
constexpr int Next = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
constexpr int Digit0 = 48;  // '0'..'9' are 48..57
constexpr int LetterA = 65; // 'A'..'Z' are 65..90
constexpr int LWin = 91;
constexpr int Apps = 93;
constexpr int F1 = 112;  // F1..F24 are 112..135
constexpr int F2 = 113;
constexpr int F4 = 115;
constexpr int F6 = 117;
constexpr int F7 = 118;
constexpr int F8 = 119;
constexpr int NumLock = 144;
constexpr int Scroll = 145;
constexpr int Oem1 = 186;       // ;:
constexpr int OemPlus = 187;    // =+
constexpr int OemComma = 188;   // ,<
constexpr int OemMinus = 189;   // -_
constexpr int OemPeriod = 190;  // .>
constexpr int Oem2 = 191;       // /?
constexpr int Oem3 = 192;       // `~
constexpr int Oem4 = 219;       // [{
constexpr int Oem5 = 220;       // backslash |
constexpr int Oem6 = 221;       // ]}
constexpr int Oem7 = 222;       // '"
constexpr int Oem102 = 226;     // the extra key beside left Shift
constexpr int Packet = 231;     // a character that came as composed text (a dead key, an input method)

constexpr int letter(char upper) { return upper; }

}  // namespace tarvika::vk
