/*
 * Turns a ProgramError into one sentence in the user's language. errorText picks a message pattern
 * by the kind of error, fills in the detail, sets the result into the "in line" pattern and, for
 * some syntax errors, adds what was expected or found. An error raised by a run-time routine takes
 * its text from the exception it carries instead. The patterns come from TResourceLocalizer,
 * addressed by the language base and a message number.
 */
#include "basic/error_text.h"

#include "messages/resource_localizer.h"
#include "messages/user_error.h"

namespace tarvika::basic {

namespace {

constexpr int kInLine = 70;
constexpr int kFirstName = 71;
constexpr int kRedo = 91;
constexpr int kLineWithoutNumber = 92;
constexpr int kExpected = 93;
constexpr int kUnexpected = 94;
constexpr int kWords = 99;  // "a value|a name|a line number|a letter"

// The numbers must agree with the message resources of each language. RunTime has no message of
// its own, since errorText handles it before coming here; the value returned at the end only
// covers a kind without a number.
int nameMessage(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::Syntax: return 71;
    case ErrorKind::TypeMismatch: return 72;
    case ErrorKind::UndefinedLine: return 73;
    case ErrorKind::NextWithoutFor: return 74;
    case ErrorKind::ReturnWithoutGosub: return 75;
    case ErrorKind::OutOfData: return 76;
    case ErrorKind::DivisionByZero: return 77;
    case ErrorKind::SubscriptOutOfRange: return 78;
    case ErrorKind::IllegalFunctionCall: return 79;
    case ErrorKind::Overflow: return 80;
    case ErrorKind::OutOfMemory: return 81;
    case ErrorKind::StringTooLong: return 82;
    case ErrorKind::DuplicateDefinition: return 83;
    case ErrorKind::UndefinedFunction: return 84;
    case ErrorKind::ForWithoutNext: return 85;
    case ErrorKind::WhileWithoutWend: return 86;
    case ErrorKind::WendWithoutWhile: return 87;
    case ErrorKind::Break: return 88;
    case ErrorKind::InputPastEnd: return 89;
    case ErrorKind::FileNotFound: return 90;
    case ErrorKind::LineWithoutNumber: return kLineWithoutNumber;
    case ErrorKind::RunTime: break;
    }
    return kFirstName;
}

// Replaces the first %1 and then the first %2; a pattern without a mark is left as it is, so a
// detail can be passed even where the message has no place for it.
std::string fill(std::string pattern, const std::string& first, const std::string& second = {})
{
    for (const auto& [mark, text] : {std::pair<std::string, std::string>{"%1", first}, {"%2", second}}) {
        const std::size_t at = pattern.find(mark);
        if (at != std::string::npos) pattern.replace(at, 2, text);
    }
    // An empty value leaves no space behind, at the end or inside ("Soubor %1 nenalezen").
    for (std::size_t twice = pattern.find("  "); twice != std::string::npos; twice = pattern.find("  ", twice))
        pattern.erase(twice, 1);
    if (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
    return pattern;
}

// The parser names what it wanted by a word of its own or by the program's own text (THEN, ")").
std::string expectedWord(const std::string& detail, int base)
{
    // The order must match the pieces of the kWords message. For "name" the first piece, "a
    // value", ends at the bar at position 7, so the search goes on from 8 and returns "a name".
    // With too few pieces the detail itself is returned.
    static const char* const words[] = {"expression", "name", "line number", "letter"};
    const std::string all = TResourceLocalizer::GetString(base, kWords);
    for (std::size_t i = 0, from = 0; i < 4; ++i) {
        const std::size_t bar = all.find('|', from);
        const std::string word = all.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        if (detail == words[i]) return word;
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    return detail;
}

// A run-time routine's message in the user's language.
std::string runTimeText(const ProgramError& error, int base)
{
    if (!error.cause) return error.detail;
    try {
        // Rethrowing is the way to reach the exception held in the pointer. One not derived from
        // std::exception falls back to the detail.
        std::rethrow_exception(error.cause);
    } catch (const std::exception& cause) {
        // The qualified name is needed: a plain errorText would find the one in this namespace,
        // which takes a ProgramError.
        return tarvika::errorText(cause, base);
    } catch (...) {
    }
    return error.detail;
}

}  // namespace

std::string errorText(const ProgramError& error, int base)
{
    const auto text = [base](int number) { return TResourceLocalizer::GetString(base, number); };
    // Handled first because this message has its own place for the line and must not be wrapped in
    // the "in line" pattern.
    if (error.kind == ErrorKind::LineWithoutNumber) return fill(text(kLineWithoutNumber), std::to_string(error.line));
    const std::string name = error.kind == ErrorKind::RunTime ? runTimeText(error, base)
                                                               : fill(text(nameMessage(error.kind)), error.detail);
    std::string whole = fill(text(kInLine), name, std::to_string(error.line));
    if (error.kind == ErrorKind::Syntax && error.detailKind == DetailKind::Expected)
        whole += ": " + fill(text(kExpected), expectedWord(error.detail, base));
    if (error.kind == ErrorKind::Syntax && error.detailKind == DetailKind::Unexpected)
        whole += ": " + fill(text(kUnexpected), error.detail);
    return whole;
}

std::string redoText(int base)
{
    return "?" + TResourceLocalizer::GetString(base, kRedo);
}

}  // namespace tarvika::basic
