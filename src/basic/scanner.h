#pragma once

#include "basic/keywords.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvika::basic {

enum class TokenKind { Number, String, Name, Keyword, Symbol, Data, End };

// The marks and operators of the language; Other is any other character (its text says which).
enum class Symbol {
    Colon, Comma, Semicolon, LeftParen, RightParen, Hash, Question,
    Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
    Plus, Minus, Times, Divide, IntegerDivide, Power,
    Other,
};

// As the program writes it: "<=", "(".
std::string_view spelling(Symbol symbol);

struct Token {
    TokenKind kind = TokenKind::End;
    Keyword keyword = Keyword::Rem;  // Keyword
    Symbol symbol = Symbol::Other;   // Symbol
    // Name: upper case with its type sign ("A$", "N%"); String: the bytes between the quotes;
    // Symbol: the operator or mark ("<=", "("); Data: the raw text up to the statement's end.
    std::string text;
    double number = 0;  // Number
    std::size_t pos = 0;
};

// The tokens of one program line (the text after the line number), ending with an End token.
// Keywords are words on their own, as the classic interpreters of the 1980s read them: TOTAL is a
// name, not TO and TAL; the parser splits a name into a keyword and the rest where only a keyword
// can stand (see splitKeyword). A remark ends the tokens; DATA is followed by one Data token.
std::vector<Token> scanLine(const std::string& text);

// Replaces the name at `index` by the longest keyword it begins with and the tokens of the rest
// ("THEN50" becomes THEN and 50). False when the name begins with no keyword.
bool splitKeyword(std::vector<Token>& tokens, std::size_t index);

}  // namespace tarvika::basic
