// Errors a user hears, the reading of program files, and the edges of the machine's limits.

#include "basic/basic_program.h"
#include "basic/error_text.h"
#include "basic/program_text.h"
#include "messages/resource_localizer.h"
#include "runtime/basic_error.h"
#include "runtime/io_error.h"
#include "replay_run.h"
#include "temp_folder.h"
#include "text/cp1250.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace tarvika {
namespace {

using basic::ErrorKind;
using basic::ProgramError;

// Runs a program's text through the replay tool; gives its last printed text and how it ended.
struct Outcome {
    std::string lastPrint;
    replay::EndReason reason;
    test::ReplayRun run;
};

Outcome runText(const std::string& text, const std::string& script = "")
{
    test::TempFolder folder;
    const std::string path = folder.file("program.bas");
    std::ofstream(path, std::ios::binary) << text;
    replay::Settings settings;
    settings.program = path;
    Outcome outcome{{}, {}, test::replayRun(settings, script)};
    outcome.reason = outcome.run.reason;
    for (const std::string& e : outcome.run.events) {
        const std::string start = R"({"ev":"print","text":")";
        if (e.rfind(start, 0) == 0) outcome.lastPrint = e.substr(start.size(), e.find('"', start.size()) - start.size());
    }
    return outcome;
}

TEST(BasicErrors, EachNamesItsLineAndWhatIsWrong)
{
    const struct {
        const char* program;
        const char* message;
    } cases[] = {
        // Found when the program is loaded.
        {"10 PRINT 1\n20 PRINT (2\n", "Syntax error in line 20: ) expected"},
        {"10 IF A=1 PRINT 2\n", "Syntax error in line 10: THEN expected"},
        {"10 PRINT 1+\n", "Syntax error in line 10: expression expected"},
        {"10 FOR I=1 TO 5\n20 NEXT I)\n", "Syntax error in line 20: unexpected )"},
        {"10 GOTO\n", "Syntax error in line 10: line number expected"},
        {"10 GOTO 5E81\n", "Syntax error in line 10: line number expected"},
        {"10 ON 1 GOSUB 65530\n", "Syntax error in line 10: line number expected"},
        {"10 RESTORE 1D300\n", "Syntax error in line 10: line number expected"},
        {"10 GOSUB 20\n20 RETURN 4294967306\n", "Syntax error in line 20: line number expected"},
        {"10 A$=5\n", "Type mismatch in line 10"},
        {"10 PRINT \"A\"*2\n", "Type mismatch in line 10"},
        {"10 X=FNQ(1)\n", "Undefined user function in line 10"},
        {"10 PRINT 1\nPRINT 2\n", "Line 2 of the file does not begin with a line number"},
        // Found while it runs.
        {"10 PRINT 1/0\n", "Division by zero in line 10"},
        {"10 GOSUB 30\n20 END\n30 RETURN\n40 RETURN\n", ""},
        {"10 RETURN\n", "RETURN without GOSUB in line 10"},
        {"10 NEXT\n", "NEXT without FOR in line 10"},
        {"10 FOR I=1 TO 3\n20 GOSUB 40\n30 END\n40 NEXT I\n", "NEXT without FOR in line 40"},
        {"10 DIM A(5)\n20 A(6)=1\n", "Subscript out of range in line 20"},
        {"10 A(11)=1\n", "Subscript out of range in line 10"},
        {"10 DIM A(2)\n20 DIM A(3)\n", "Duplicate definition in line 20"},
        {"10 READ A,B\n20 DATA 1\n", "Out of DATA in line 10"},
        {"10 READ A\n20 DATA X\n", "Syntax error in line 20"},
        {"10 GOTO 50\n", "Undefined line number 50 in line 10"},
        {"10 GOSUB 20\n20 RETURN 50\n", "Undefined line number 50 in line 20"},
        {"10 PRINT LOG(0)\n", "Illegal function call in line 10"},
        {"10 PRINT 10^400\n", "Overflow in line 10"},
        {"10 FOR I=1 TO 0\n20 PRINT I\n", "FOR without NEXT in line 10"},
        {"10 WEND\n", "WEND without WHILE in line 10"},
        {"10 STOP\n", "Break in line 10"},
        {"10 PRINT VAL(\"%G\")\n", "'$G' is not a valid integer value in line 10"},
        {"10 OPEN \"other.txt\" FOR INPUT AS #1\n", "File not found other.txt in line 10"},
        // Limits instead of an exhausted machine.
        {"10 GOSUB 10\n", "Out of memory in line 10"},
        {"10 DEF FNR(X)=FNR(X)+1\n20 PRINT FNR(1)\n", "Out of memory in line 10"},
        {"10 DIM A(3000,3000)\n", "Out of memory in line 10"},
        {"10 A$=\"ab\"\n20 A$=A$+A$:GOTO 20\n", "String too long in line 20"},
        {"10 PRINT SPACE$(40000)\n", "Illegal function call in line 10"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = runText(c.program);
        if (*c.message == '\0') {
            EXPECT_EQ(outcome.reason, replay::EndReason::Program) << c.program;
            continue;
        }
        EXPECT_EQ(outcome.reason, replay::EndReason::Error) << c.program;
        EXPECT_EQ(outcome.lastPrint, c.message) << c.program;
        // The message is spoken too.
        EXPECT_EQ(outcome.run.events.end()[-3], std::string(R"({"ev":"speak","text":")") + c.message + "\"}")
            << c.program;
    }
}

TEST(BasicErrors, AreSaidInTheLanguageOfTheProgram)
{
    const ProgramError division(ErrorKind::DivisionByZero, 30);
    EXPECT_EQ(cp1250ToUtf8(basic::errorText(division, 1000)), "Dělení nulou na řádku 30");
    EXPECT_EQ(cp1250ToUtf8(basic::errorText(division, 3000)), "Delenie nulou v riadku 30");
    const ProgramError expected(ErrorKind::Syntax, 20, basic::DetailKind::Expected, "line number");
    EXPECT_EQ(cp1250ToUtf8(basic::errorText(expected, 1000)), "Chyba syntaxe na řádku 20: očekává se číslo řádku");
    EXPECT_EQ(cp1250ToUtf8(basic::errorText(expected, 3000)), "Chyba syntaxe v riadku 20: očakáva sa číslo riadku");
    // A file's name stands inside the Czech and Slovak texts; without one no space is left over.
    const ProgramError named(ErrorKind::FileNotFound, 40, basic::DetailKind::None, "DATA.DTA");
    const ProgramError unnamed(ErrorKind::FileNotFound, 40);
    EXPECT_EQ(cp1250ToUtf8(basic::errorText(named, 1000)), "Soubor DATA.DTA nenalezen na řádku 40");
    EXPECT_EQ(cp1250ToUtf8(basic::errorText(unnamed, 3000)), "Súbor sa nenašiel v riadku 40");
    EXPECT_EQ(cp1250ToUtf8(basic::errorText(unnamed, 2000)), "File not found in line 40");
    // A run-time routine's own error is said in the program's language too.
    ProgramError routine(ErrorKind::RunTime, 50, basic::DetailKind::None, "Disk full");
    routine.cause = std::make_exception_ptr(IoError(ENOSPC));
    EXPECT_EQ(cp1250ToUtf8(basic::errorText(routine, 1000)), "Disk je plný na řádku 50");
    EXPECT_EQ(cp1250ToUtf8(basic::errorText(routine, 2000)), "Disk full in line 50");
    // Every message of the interpreter exists in every language.
    for (const int base : {1000, 2000, 3000})
        for (int n = 70; n <= 99; ++n) EXPECT_FALSE(TResourceLocalizer::GetString(base, n).empty()) << base + n;
}

TEST(BasicErrors, TheUserStopsARunningProgram)
{
    // A loop that never waits, and one that waits for keys, both stop at the break.
    EXPECT_EQ(runText("10 X=X+1\n20 GOTO 10\n", "break\n").lastPrint, "Break in line 20");
    EXPECT_EQ(runText("10 K$=INKEY$:IF K$=\"\" THEN 10\n", "break\n").lastPrint, "Break in line 10");
    // A program that computes on after its script has ended ends the replay.
    EXPECT_EQ(runText("10 GOTO 10\n").reason, replay::EndReason::Script);
}

TEST(ProgramText, ReadsUtf8OrWindows1250WithAnyLineEnd)
{
    const std::string expected = "10 PRINT \"\x9E" "lu\x9Dou\xE8k\xFD k\xF9\xF2\"";  // žluťoučký kůň
    for (const std::string& bytes : {
             std::string("10 PRINT \"žluťoučký kůň\"\n"),
             std::string("\xEF\xBB\xBF") + "10 PRINT \"žluťoučký kůň\"\r\n",
             expected + "\r\n\x1A" + "garbage",
             expected + "\r",
         }) {
        const auto lines = basic::programLines(basic::programTextToCp1250(bytes));
        ASSERT_EQ(lines.size(), 1u) << bytes;
        EXPECT_EQ("10" + lines[0].text, expected) << bytes;
    }
    // Lines come in the order of their numbers; a repeated number replaces the earlier line.
    const auto lines = basic::programLines("20 B\n\n  10 A\r\n20 C\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 10);
    EXPECT_EQ(lines[1].text, " C");
    for (const char* bad : {"PRINT 1\n", "10 A\n65530 B\n", "10 A\n 1234567 B\n"}) {
        try {
            basic::programLines(bad);
            ADD_FAILURE() << bad;
        } catch (const ProgramError& error) {
            EXPECT_EQ(error.kind, ErrorKind::LineWithoutNumber) << bad;
        }
    }
}

TEST(ProgramText, AFileThatIsNoProgramIsRefusedWithAMessage)
{
    test::TempFolder folder;
    EXPECT_THROW(basic::loadProgramFile(folder.file("missing.bas")), BasicError);
    const std::string binary = folder.file("binary.bas");
    std::ofstream(binary, std::ios::binary) << std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10);
    EXPECT_THROW(basic::loadProgramFile(binary), ProgramError);
}

}  // namespace
}  // namespace tarvika
