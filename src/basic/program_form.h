#pragma once

#include "basic/program_error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvika::basic {

// The machine's instructions. Numbers and strings live on two stacks; the compiler knows the type
// of every expression, so no instruction tests a type.
enum class Op : std::uint8_t {
    // Numbers: a = constant, variable or array index.
    PushNum, LoadNum, StoreNum, LoadNumElem, StoreNumElem,
    Add, Sub, Mul, Div, Pow, Neg, IntDiv, Mod,
    Eq, Ne, Lt, Gt, Le, Ge,
    StrEq, StrNe, StrLt, StrGt, StrLe, StrGe,
    Not, And, Or, Xor, Eqv, Imp,
    Abs, Atn, Cos, Exp, Int, Log, Sgn, Sin, Sqr, Tan, Fix, Cint, Rnd, Peek, Len, Asc, Val, Instr, Timer, Pos,
    Eof,
    // Strings.
    PushStr, LoadStr, StoreStr, LoadStrElem, StoreStrElem, Concat,
    LeftS, MidS, RightS, ChrS, StrS, SpaceS, StringNum, StringStr, InkeyS, TimeS, HexS, OctS,
    // FN: a = function; parameters are read from the caller's pushed arguments.
    CallFn, LoadParamNum, LoadParamStr, ReturnNum, ReturnStr, SetFn,
    // Whole-program state.
    ClearAll,
    // Flow: a = code address (or a table for ON), b = the line a jump names when it is missing.
    Jump, JumpIfFalse, Gosub, Return, OnGoto, OnGosub, For, Next, While, Wend, End, Stop,
    // Statements of the run-time.
    PrintNum, PrintStr, PrintTab, PrintSpc, InputPrompt, InputNum, InputStr, LineInput, ReadNum,
    ReadStr, Restore, DimNum, DimStr, EraseNum, EraseStr, Cls, Beep, Click, Sound, SoundTicks, Sleep, Poke,
    Randomize, Seed, OpenData, CloseData, FileInputNum, FileInputStr, FileLineInput,
};

// The `b` of a jump inside a statement (over ELSE, over a function's body) and of a RESTORE
// without a line: no program line is named.
constexpr std::int32_t kNoLine = -1;

struct Instr {
    Op op;
    std::int32_t a = 0;
    std::int32_t b = 0;
};

// FOR and NEXT find their partner through these.
struct ForSite {
    std::int32_t variable;   // numeric variable
    std::int32_t afterNext;  // where a loop that runs no round goes on; -1 when no NEXT follows
};

struct NextSite {
    std::vector<std::int32_t> variables;  // empty: the innermost loop
};

struct OnTable {
    std::vector<std::int32_t> targets;  // code addresses; -1 for a line that does not exist
    std::vector<std::int32_t> lines;    // the line numbers as written
};

struct ArrayInfo {
    std::string name;
    bool isString = false;
};

struct DataItem {
    std::string text;
    bool quoted = false;
    int line = 0;
};

struct FnInfo {
    std::string name;
    int numParams = 0;
    int strParams = 0;
    bool isString = false;
};

// A program as the machine runs it: built once when the program is loaded.
struct ProgramForm {
    std::vector<Instr> code;
    std::vector<double> numbers;
    std::vector<std::string> strings;
    std::vector<std::string> numVariables;  // names, for the machine's storage
    std::vector<std::string> strVariables;
    std::vector<ArrayInfo> arrays;
    std::vector<ForSite> fors;
    std::vector<NextSite> nexts;
    std::vector<OnTable> onTables;
    std::vector<FnInfo> functions;
    std::vector<std::int32_t> wendAfter;  // per WHILE: the address after its WEND, -1 when none
    std::vector<DataItem> data;
    // Program line numbers and the first instruction of each, in order.
    std::vector<int> lineNumbers;
    std::vector<std::int32_t> lineStarts;
    // For RESTORE n: the first DATA item of each line at or after it.
    std::vector<std::int32_t> lineFirstData;
    // OPTION BASE: the lowest subscript of every array.
    int optionBase = 0;

    // The number of the line holding instruction `pc`.
    int lineAt(std::int32_t pc) const;
};

}  // namespace tarvika::basic
