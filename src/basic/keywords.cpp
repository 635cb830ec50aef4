/*
 * Holds the table that ties each reserved word to its Keyword and searches it in three ways: by
 * exact spelling, by the longest beginning of a word, and back from keyword to spelling. Each
 * search goes through the table from the start, so its order carries no meaning. The comparisons
 * are exact, so the caller has to pass words in upper case.
 */
#include "basic/keywords.h"

#include <array>
#include <utility>

namespace tarvika::basic {

namespace {

using enum Keyword;

// A new keyword needs an entry here as well as in the enum; without one it is not recognised and
// its spelling comes out as "?". The spellings are literals, so the views handed out stay valid
// for the whole run.
constexpr std::pair<std::string_view, Keyword> kWords[] = {
    {"PRINT", Print},   {"INPUT", Input},     {"LINE", Line},       {"LET", Let},         {"IF", If},
    {"THEN", Then},     {"ELSE", Else},       {"GOTO", Goto},       {"GOSUB", Gosub},     {"RETURN", Return},
    {"ON", On},         {"FOR", For},         {"TO", To},           {"STEP", Step},       {"NEXT", Next},
    {"DIM", Dim},       {"DATA", Data},       {"READ", Read},       {"RESTORE", Restore}, {"DEF", Def},
    {"FN", Fn},         {"REM", Rem},         {"END", End},         {"STOP", Stop},       {"RANDOMIZE", Randomize},
    {"CLS", Cls},       {"SOUND", Sound},     {"BEEP", Beep},       {"SLEEP", Sleep},     {"POKE", Poke},
    {"CLICK", Click},   {"WHILE", While},     {"WEND", Wend},       {"SWAP", Swap},       {"OPEN", Open},
    {"CLOSE", Close},   {"AS", As},           {"OPTION", Option},   {"BASE", Base},       {"ERASE", Erase},
    {"CLEAR", Clear},   {"DEFINT", Defint},   {"DEFSNG", Defsng},   {"DEFDBL", Defdbl},   {"DEFSTR", Defstr},
    {"WIDTH", Width},   {"COLOR", Color},     {"KEY", Key},         {"LOCATE", Locate},   {"SCREEN", Screen},
    {"AND", And},       {"OR", Or},           {"NOT", Not},         {"XOR", Xor},         {"EQV", Eqv},
    {"IMP", Imp},       {"MOD", Mod},         {"ABS", Abs},         {"ATN", Atn},         {"COS", Cos},
    {"EXP", Exp},       {"INT", Int},         {"LOG", Log},         {"RND", Rnd},         {"SGN", Sgn},
    {"SIN", Sin},       {"SQR", Sqr},         {"TAN", Tan},         {"LEN", Len},         {"LEFT$", LeftS},
    {"MID$", MidS},     {"RIGHT$", RightS},   {"CHR$", ChrS},       {"ASC", Asc},         {"STR$", StrS},
    {"VAL", Val},       {"INSTR", Instr},     {"INKEY$", InkeyS},   {"TIME$", TimeS},     {"TAB", Tab},
    {"SPC", Spc},       {"PEEK", Peek},       {"FIX", Fix},         {"CINT", Cint},       {"CSNG", Csng},
    {"CDBL", Cdbl},     {"SPACE$", SpaceS},   {"STRING$", StringS}, {"POS", Pos},         {"TIMER", Timer},
    {"EOF", Eof},       {"HEX$", HexS},       {"OCT$", OctS},       {"USING", Using},
};

}  // namespace

std::optional<Keyword> keywordNamed(std::string_view word)
{
    for (const auto& [name, keyword] : kWords)
        if (name == word) return keyword;
    return std::nullopt;
}

// Finds keywords written together with what follows: "PRINTA" gives Print with length 5, and the
// caller can go on after it. The word must be longer than the keyword, so an exact match does not
// count: "DEFINT" gives Def with length 3. Exact words are the task of keywordNamed.
std::optional<KeywordPrefix> keywordPrefixOf(std::string_view word)
{
    // Keeping the longest match matters where one keyword begins another: for "DEFINTA" both DEF
    // and DEFINT fit, and DEFINT wins wherever it stands in the table.
    std::optional<KeywordPrefix> best;
    for (const auto& [name, keyword] : kWords) {
        if (word.size() > name.size() && word.substr(0, name.size()) == name &&
            (!best || name.size() > best->length))
            best = KeywordPrefix{keyword, name.size()};
    }
    return best;
}

std::string_view spelling(Keyword keyword)
{
    for (const auto& [name, k] : kWords)
        if (k == keyword) return name;
    return "?";
}

}  // namespace tarvika::basic
