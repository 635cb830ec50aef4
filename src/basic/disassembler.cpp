/*
 * Writes a compiled program as a readable listing. disassemble walks the instructions once, in
 * address order, and puts each program line's text in front of the first instruction at its start
 * address. For each instruction opName gives the name, and operands looks up the indexes it
 * carries in the tables of the ProgramForm. The lines and the form must belong together, because
 * lineStarts is read with the same index as the lines. Nothing in the form is changed.
 */
#include "basic/disassembler.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace tarvika::basic {

namespace {

// to_chars gives the shortest text that reads back as the same double, so 0.1 stays "0.1". It
// writes no terminating zero, hence the string is built from the two pointers. 32 characters are
// enough for any double in this form.
std::string number(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Four digits at least, so that addresses line up: 7 becomes "0007", while 12345 keeps its five
// digits. A negative address stands for none and shows as "-".
std::string address(std::int32_t at)
{
    if (at < 0) return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%04d", static_cast<int>(at));
    return text;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// A jump's target: the address and the line it names; a line that does not exist has none.
std::string target(std::int32_t at, int line)
{
    if (at < 0) return "-> line " + std::to_string(line) + " (missing)";
    return "-> " + address(at) + " (line " + std::to_string(line) + ")";
}

// Adds the plural s by count: 1 gives "1 subscript", while 0 and 2 give "0 subscripts" and "2
// subscripts".
std::string counted(std::int32_t count, const char* what)
{
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// The index is not checked, so it must come from an instruction or site of the same form the table
// belongs to.
template <typename T>
const T& entry(const std::vector<T>& table, std::int32_t index)
{
    return table[static_cast<std::size_t>(index)];
}

// The operand says what follows the printed value; a mode other than 0 and 1 reads as the move to
// the next zone.
std::string printMode(std::int32_t mode)
{
    switch (mode) {
    case 0: return "new line";
    case 1: return "stay";
    default: return "next zone";
    }
}

// The operands of one instruction in words.
std::string operands(const ProgramForm& form, const Instr& in)
{
    // What a and b hold depends on the instruction: an index into one of the form's tables, a
    // count, an address or a line number. A change to an instruction's operands has to be matched
    // here, or the listing looks into the wrong table.
    switch (in.op) {
    case Op::PushNum: return number(entry(form.numbers, in.a));
    case Op::PushStr: return quoted(entry(form.strings, in.a));
    case Op::LoadNum:
    // Numeric and string variables have separate tables, so the same index names different
    // variables in the two pairs of cases. Arrays of both kinds share one table.
    case Op::StoreNum: return entry(form.numVariables, in.a);
    case Op::LoadStr:
    case Op::StoreStr: return entry(form.strVariables, in.a);
    case Op::LoadNumElem:
    case Op::StoreNumElem:
    case Op::LoadStrElem:
    case Op::StoreStrElem:
    case Op::DimNum:
    case Op::DimStr: return entry(form.arrays, in.a).name + ", " + counted(in.b, "subscript");
    case Op::EraseNum:
    case Op::EraseStr: return entry(form.arrays, in.a).name;
    case Op::MidS:
    case Op::Instr: return counted(in.a, "argument");
    case Op::Sound: return counted(in.a, "tone");
    case Op::CallFn: return "FN" + entry(form.functions, in.a).name;
    // Here b is the address where the function's body starts, while a is the index of the
    // function, as in CallFn.
    case Op::SetFn: return "FN" + entry(form.functions, in.a).name + ", body " + address(in.b);
    case Op::LoadParamNum:
    case Op::LoadParamStr: return "parameter " + std::to_string(in.a);
    case Op::Jump:
    // With kNoLine there is no line to name, so the address stands alone. Otherwise b is the line
    // number, which still shows when a is negative because the line does not exist.
    case Op::Gosub: return in.b == kNoLine ? "-> " + address(in.a) : target(in.a, in.b);
    case Op::JumpIfFalse: return "-> " + address(in.a);
    case Op::Return: return in.a ? "then the next jump" : "";
    case Op::OnGoto:
    case Op::OnGosub: {
        // The table's targets and lines run in parallel: the address at position i belongs to the
        // line number at position i. A missing line is shown in its place, so the order of choices
        // stays visible.
        const OnTable& table = entry(form.onTables, in.a);
        std::string text;
        for (std::size_t i = 0; i < table.lines.size(); ++i)
            text += (i ? ", " : "") + target(table.targets[i], table.lines[i]);
        return text;
    }
    case Op::For: {
        const ForSite& site = entry(form.fors, in.a);
        // Two steps lead to the name: a picks the loop's site, and the site holds the index of the
        // variable. The address after the arrow is where the program goes on when the loop runs no
        // round at all.
        return entry(form.numVariables, site.variable) + ", no round -> " + address(site.afterNext);
    }
    case Op::Next: {
        const NextSite& site = entry(form.nexts, in.a);
        // A NEXT that names no variable closes the innermost loop; otherwise the variables are
        // listed in their stored order, as in "J, I".
        if (site.variables.empty()) return "innermost";
        std::string text;
        for (std::size_t i = 0; i < site.variables.size(); ++i)
            text += (i ? ", " : "") + entry(form.numVariables, site.variables[i]);
        return text;
    }
    // The two operands differ in kind: a is an index into wendAfter, which holds the address to go
    // to when the condition is false, while b is itself the address of the condition.
    case Op::While: return "false -> " + address(entry(form.wendAfter, in.a)) + ", condition " + address(in.b);
    case Op::PrintNum:
    case Op::PrintStr: return printMode(in.a);
    case Op::InputPrompt: return quoted(entry(form.strings, in.a)) + (in.b ? " with ?" : "");
    case Op::Restore:
        // Tested before the sign of a, because without a line number the "missing" text would have
        // no line to name. These addresses count DATA items, not instructions.
        if (in.b == kNoLine) return "-> data 0000";
        if (in.a < 0) return "-> line " + std::to_string(in.b) + " (missing)";
        return "-> data " + address(in.a) + " (line " + std::to_string(in.b) + ")";
    // Instructions without operands give an empty text, and disassemble then ends the row after
    // the name.
    default: return "";
    }
}

std::string_view opName(Op op)
{
    // There is no default case, so a compiler that checks switches over enums can point out an Op
    // added without a name here. A value without a case falls through to "?".
    switch (op) {
    case Op::PushNum: return "PushNum";
    case Op::LoadNum: return "LoadNum";
    case Op::StoreNum: return "StoreNum";
    case Op::LoadNumElem: return "LoadNumElem";
    case Op::StoreNumElem: return "StoreNumElem";
    case Op::Add: return "Add";
    case Op::Sub: return "Sub";
    case Op::Mul: return "Mul";
    case Op::Div: return "Div";
    case Op::Pow: return "Pow";
    case Op::Neg: return "Neg";
    case Op::IntDiv: return "IntDiv";
    case Op::Mod: return "Mod";
    case Op::Eq: return "Eq";
    case Op::Ne: return "Ne";
    case Op::Lt: return "Lt";
    case Op::Gt: return "Gt";
    case Op::Le: return "Le";
    case Op::Ge: return "Ge";
    case Op::StrEq: return "StrEq";
    case Op::StrNe: return "StrNe";
    case Op::StrLt: return "StrLt";
    case Op::StrGt: return "StrGt";
    case Op::StrLe: return "StrLe";
    case Op::StrGe: return "StrGe";
    case Op::Not: return "Not";
    case Op::And: return "And";
    case Op::Or: return "Or";
    case Op::Xor: return "Xor";
    case Op::Eqv: return "Eqv";
    case Op::Imp: return "Imp";
    case Op::Abs: return "Abs";
    case Op::Atn: return "Atn";
    case Op::Cos: return "Cos";
    case Op::Exp: return "Exp";
    case Op::Int: return "Int";
    case Op::Log: return "Log";
    case Op::Sgn: return "Sgn";
    case Op::Sin: return "Sin";
    case Op::Sqr: return "Sqr";
    case Op::Tan: return "Tan";
    case Op::Fix: return "Fix";
    case Op::Cint: return "Cint";
    case Op::Rnd: return "Rnd";
    case Op::Peek: return "Peek";
    case Op::Len: return "Len";
    case Op::Asc: return "Asc";
    case Op::Val: return "Val";
    case Op::Instr: return "Instr";
    case Op::Timer: return "Timer";
    case Op::Pos: return "Pos";
    case Op::Eof: return "Eof";
    case Op::PushStr: return "PushStr";
    case Op::LoadStr: return "LoadStr";
    case Op::StoreStr: return "StoreStr";
    case Op::LoadStrElem: return "LoadStrElem";
    case Op::StoreStrElem: return "StoreStrElem";
    case Op::Concat: return "Concat";
    case Op::LeftS: return "LeftS";
    case Op::MidS: return "MidS";
    case Op::RightS: return "RightS";
    case Op::ChrS: return "ChrS";
    case Op::StrS: return "StrS";
    case Op::SpaceS: return "SpaceS";
    case Op::StringNum: return "StringNum";
    case Op::StringStr: return "StringStr";
    case Op::InkeyS: return "InkeyS";
    case Op::TimeS: return "TimeS";
    case Op::HexS: return "HexS";
    case Op::OctS: return "OctS";
    case Op::CallFn: return "CallFn";
    case Op::LoadParamNum: return "LoadParamNum";
    case Op::LoadParamStr: return "LoadParamStr";
    case Op::ReturnNum: return "ReturnNum";
    case Op::ReturnStr: return "ReturnStr";
    case Op::SetFn: return "SetFn";
    case Op::ClearAll: return "ClearAll";
    case Op::Jump: return "Jump";
    case Op::JumpIfFalse: return "JumpIfFalse";
    case Op::Gosub: return "Gosub";
    case Op::Return: return "Return";
    case Op::OnGoto: return "OnGoto";
    case Op::OnGosub: return "OnGosub";
    case Op::For: return "For";
    case Op::Next: return "Next";
    case Op::While: return "While";
    case Op::Wend: return "Wend";
    case Op::End: return "End";
    case Op::Stop: return "Stop";
    case Op::PrintNum: return "PrintNum";
    case Op::PrintStr: return "PrintStr";
    case Op::PrintTab: return "PrintTab";
    case Op::PrintSpc: return "PrintSpc";
    case Op::InputPrompt: return "InputPrompt";
    case Op::InputNum: return "InputNum";
    case Op::InputStr: return "InputStr";
    case Op::LineInput: return "LineInput";
    case Op::ReadNum: return "ReadNum";
    case Op::ReadStr: return "ReadStr";
    case Op::Restore: return "Restore";
    case Op::DimNum: return "DimNum";
    case Op::DimStr: return "DimStr";
    case Op::EraseNum: return "EraseNum";
    case Op::EraseStr: return "EraseStr";
    case Op::Cls: return "Cls";
    case Op::Beep: return "Beep";
    case Op::Click: return "Click";
    case Op::Sound: return "Sound";
    case Op::SoundTicks: return "SoundTicks";
    case Op::Sleep: return "Sleep";
    case Op::Poke: return "Poke";
    case Op::Randomize: return "Randomize";
    case Op::Seed: return "Seed";
    case Op::OpenData: return "OpenData";
    case Op::CloseData: return "CloseData";
    case Op::FileInputNum: return "FileInputNum";
    case Op::FileInputStr: return "FileInputStr";
    case Op::FileLineInput: return "FileLineInput";
    }
    return "?";
}

}  // namespace

std::string disassemble(const std::vector<NumberedLine>& lines, const ProgramForm& form)
{
    std::string listing;
    // Kept outside the loop and only moved forward, so each line is written at most once. This
    // needs the start addresses in ascending order.
    std::size_t line = 0;
    for (std::size_t pc = 0; pc < form.code.size(); ++pc) {
        // Every line that starts here: lines without instructions share the start of the next.
        for (; line < lines.size() && form.lineStarts[line] <= static_cast<std::int32_t>(pc); ++line)
            listing += std::to_string(lines[line].number) + lines[line].text + "\n";
        const Instr& in = form.code[pc];
        std::string text = "  " + address(static_cast<std::int32_t>(pc)) + "  " + std::string(opName(in.op));
        const std::string words = operands(form, in);
        // Operands start at column 22: "  0012  Add" is 11 characters long and gets 11 spaces. A
        // longer row still gets one space, so name and operands never run together.
        if (!words.empty()) text += std::string(text.size() < 22 ? 22 - text.size() : 1, ' ') + words;
        listing += text + "\n";
    }
    if (!form.data.empty()) listing += "data\n";
    // The position printed here is the one that the operands of Restore show after "data", so the
    // two can be matched by eye.
    for (std::size_t i = 0; i < form.data.size(); ++i) {
        const DataItem& item = form.data[i];
        listing += "  " + address(static_cast<std::int32_t>(i)) + "  line " + std::to_string(item.line) + "  " +
                   (item.quoted ? quoted(item.text) : item.text) + "\n";
    }
    return listing;
}

}  // namespace tarvika::basic
