#pragma once

#include <optional>
#include <string_view>

namespace tarvika::basic {

// The reserved words of the language. String functions carry their "$" in the spelling.
enum class Keyword {
    // Statements and their parts.
    Print, Input, Line, Let, If, Then, Else, Goto, Gosub, Return, On, For, To, Step, Next, Dim, Data, Read,
    Restore, Def, Fn, Rem, End, Stop, Randomize, Cls, Sound, Beep, Sleep, Poke, Click, While, Wend, Swap, Open,
    Close, As, Option, Base, Erase, Clear, Defint, Defsng, Defdbl, Defstr, Width, Color, Key, Locate, Screen,
    Using,
    // Operators.
    And, Or, Not, Xor, Eqv, Imp, Mod,
    // Functions.
    Abs, Atn, Cos, Exp, Int, Log, Rnd, Sgn, Sin, Sqr, Tan, Len, LeftS, MidS, RightS, ChrS, Asc, StrS, Val, Instr,
    InkeyS, TimeS, Tab, Spc, Peek, Fix, Cint, Csng, Cdbl, SpaceS, StringS, Pos, Timer, Eof, HexS, OctS,
};

// The keyword spelled exactly `word` (upper case, "$" included), if any.
std::optional<Keyword> keywordNamed(std::string_view word);

// The longest keyword that `word` (upper case) begins with, if any, and its length.
struct KeywordPrefix {
    Keyword keyword;
    std::size_t length;
};
std::optional<KeywordPrefix> keywordPrefixOf(std::string_view word);

std::string_view spelling(Keyword keyword);

}  // namespace tarvika::basic
