/*
 * Cuts one program line into tokens in a single pass from left to right. scan skips blanks and
 * calls next, which picks a reader by the first character; each reader takes at least one
 * character and leaves at_ just past what it took, so the loop ends. scan looks at every token
 * before going on, because a remark ends the line and DATA switches to raw text. splitKeyword runs
 * a second Scanner over the tail of a name already read. Malformed text raises no error here: an
 * unknown character becomes Symbol::Other.
 */
#include "basic/scanner.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace tarvika::basic {

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Read in both directions, by symbolSpelled and by spelling, so each symbol has one row. Variants
// such as "=<" are normalised in next before the lookup.
constexpr std::pair<std::string_view, Symbol> kSymbols[] = {
    {":", Symbol::Colon},      {",", Symbol::Comma},         {";", Symbol::Semicolon},
    {"(", Symbol::LeftParen},  {")", Symbol::RightParen},    {"#", Symbol::Hash},
    {"?", Symbol::Question},   {"=", Symbol::Equal},         {"<>", Symbol::NotEqual},
    {"<", Symbol::Less},       {">", Symbol::Greater},       {"<=", Symbol::LessEqual},
    {">=", Symbol::GreaterEqual}, {"+", Symbol::Plus},       {"-", Symbol::Minus},
    {"*", Symbol::Times},      {"/", Symbol::Divide},        {"\\", Symbol::IntegerDivide},
    {"^", Symbol::Power},
};

Symbol symbolSpelled(std::string_view text)
{
    for (const auto& [spelled, symbol] : kSymbols)
        if (spelled == text) return symbol;
    return Symbol::Other;
}

class Scanner {
public:
    Scanner(const std::string& text, std::size_t offset) : text_(text), at_(offset) {}

    std::vector<Token> scan()
    {
        std::vector<Token> tokens;
        for (;;) {
            while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
            // An apostrophe starts a remark only between tokens; one inside a string has been
            // taken with the string.
            if (at_ >= text_.size() || text_[at_] == '\'') break;
            Token token = next();
            // The kind must be tested too: Rem is the default keyword of a Token, so names and
            // numbers carry it as well.
            const bool rem = token.kind == TokenKind::Keyword && token.keyword == Keyword::Rem;
            const bool data = token.kind == TokenKind::Keyword && token.keyword == Keyword::Data;
            tokens.push_back(std::move(token));
            if (rem) break;
            if (data) tokens.push_back(rawData());
        }
        Token end;
        // The end of the whole text, even when a remark stopped the scan earlier.
        end.pos = text_.size();
        tokens.push_back(end);
        return tokens;
    }

private:
    Token next()
    {
        Token token;
        token.pos = at_;
        const char c = text_[at_];
        if (isLetter(c)) return word(token);
        if (isDigit(c) || (c == '.' && at_ + 1 < text_.size() && isDigit(text_[at_ + 1]))) return decimal(token);
        if (c == '&') return based(token);
        if (c == '"') {
            // A string without its closing quote runs to the end of the line and is accepted.
            // Otherwise at_ skips the closing quote, which is not part of the text.
            const std::size_t close = text_.find('"', at_ + 1);
            const std::size_t end = close == std::string::npos ? text_.size() : close;
            token.kind = TokenKind::String;
            token.text = text_.substr(at_ + 1, end - at_ - 1);
            at_ = close == std::string::npos ? end : end + 1;
            return token;
        }
        token.kind = TokenKind::Symbol;
        token.text = std::string(1, c);
        ++at_;
        if (at_ < text_.size()) {
            const char d = text_[at_];
            // The two characters of a comparison may come in either order, but must touch: "< ="
            // gives two tokens.
            if ((c == '<' && (d == '=' || d == '>')) || (c == '>' && (d == '=' || d == '<')) ||
                (c == '=' && (d == '<' || d == '>'))) {
                // Puts the equals sign last: "=<" becomes "<=" and "=>" becomes ">=".
                token.text = std::string{c == '=' ? d : c, c == '=' ? c : d};
                if (token.text == "><") token.text = "<>";
                ++at_;
            }
        }
        token.symbol = symbolSpelled(token.text);
        return token;
    }

    // Takes the longest run of letters, digits and dots, then tries it as a keyword with $, as a
    // keyword without it, as an FN call and last as a name. The order matters: a keyword would
    // otherwise be read as a variable.
    Token word(Token& token)
    {
        std::string name;
        while (at_ < text_.size() && (isLetter(text_[at_]) || isDigit(text_[at_]) || text_[at_] == '.'))
            name += upper(text_[at_++]);
        const bool dollar = at_ < text_.size() && text_[at_] == '$';
        if (dollar) {
            // When this lookup fails at_ still stands on the $, so that a string variable can take
            // it as its type sign further down.
            if (const auto keyword = keywordNamed(name + "$")) {
                ++at_;
                token.kind = TokenKind::Keyword;
                token.keyword = *keyword;
                return token;
            }
        }
        if (const auto keyword = keywordNamed(name)) {
            token.kind = TokenKind::Keyword;
            token.keyword = *keyword;
            return token;
        }
        // FNA is the function A.
        if (name.size() > 2 && name.compare(0, 2, "FN") == 0) {
            // Goes back to just after FN, so the function's name comes as the next token with its
            // type sign: FNA$ gives Fn and then A$.
            at_ = token.pos + 2;
            token.kind = TokenKind::Keyword;
            token.keyword = Keyword::Fn;
            return token;
        }
        if (at_ < text_.size() && (text_[at_] == '$' || text_[at_] == '%' || text_[at_] == '!' || text_[at_] == '#'))
            name += text_[at_++];
        token.kind = TokenKind::Name;
        token.text = name;
        return token;
    }

    Token decimal(Token& token)
    {
        const std::size_t start = at_;
        std::string digits;
        while (at_ < text_.size() && (isDigit(text_[at_]) || text_[at_] == '.')) {
            // A second point ends the number: 1.2.3 is read as 1.2 and .3.
            if (text_[at_] == '.' && digits.find('.') != std::string::npos) break;
            digits += text_[at_++];
        }
        if (at_ < text_.size() && (upper(text_[at_]) == 'E' || upper(text_[at_]) == 'D')) {
            // Looks ahead without moving at_, since the letter is an exponent only when a digit
            // follows, with or without a sign. In 10ELSE the number stays 10 and ELSE is read as a
            // word.
            std::size_t ahead = at_ + 1;
            if (ahead < text_.size() && (text_[ahead] == '+' || text_[ahead] == '-')) ++ahead;
            if (ahead < text_.size() && isDigit(text_[ahead])) {
                // strtod knows no D exponent, so both letters are written as E: 1D+5 is converted
                // as 1E+5.
                digits += 'E';
                digits.append(text_, at_ + 1, ahead - at_ - 1);
                at_ = ahead;
                while (at_ < text_.size() && isDigit(text_[at_])) digits += text_[at_++];
            }
        }
        // The type sign is passed over and does not affect the value, but it stays in the token's
        // text.
        if (at_ < text_.size() && (text_[at_] == '!' || text_[at_] == '#' || text_[at_] == '%')) ++at_;
        token.kind = TokenKind::Number;
        token.number = std::strtod(digits.c_str(), nullptr);
        token.text = text_.substr(start, at_ - start);
        return token;
    }

    // &H1F, &O17 and &17 (octal).
    Token based(Token& token)
    {
        ++at_;
        int base = 8;
        if (at_ < text_.size() && upper(text_[at_]) == 'H') {
            base = 16;
            ++at_;
        } else if (at_ < text_.size() && upper(text_[at_]) == 'O') {
            ++at_;
        }
        // A double, so a long run of digits cannot overflow an integer.
        double value = 0;
        bool any = false;
        while (at_ < text_.size()) {
            const char c = upper(text_[at_]);
            int digit = -1;
            if (isDigit(c)) digit = c - '0';
            if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            // A digit too large for the base ends the number: &O18 gives 1, and then 8 as a number
            // of its own.
            if (digit < 0 || digit >= base) break;
            value = value * base + digit;
            any = true;
            ++at_;
        }
        // Without a digit there is no number; the caller gets the mark as Symbol::Other.
        if (!any) {
            token.kind = TokenKind::Symbol;
            token.text = "&";
            token.symbol = Symbol::Other;
            return token;
        }
        // Four hexadecimal digits are a 16-bit integer: &HFFFF is -1.
        if (value <= 65535 && value >= 32768) value -= 65536;
        token.kind = TokenKind::Number;
        token.number = value;
        return token;
    }

    // DATA items run to the next colon outside quotes.
    Token rawData()
    {
        Token token;
        token.kind = TokenKind::Data;
        token.pos = at_;
        // Colons inside quotes belong to the items. If a quote is left open, the rest of the line
        // is data. The colon that ends the items is not taken, so scan reads it as the next token.
        bool quoted = false;
        while (at_ < text_.size() && (quoted || text_[at_] != ':')) {
            if (text_[at_] == '"') quoted = !quoted;
            token.text += text_[at_++];
        }
        return token;
    }

    // A reference, not a copy: the text must outlive the scan. A temporary passed to the
    // constructor lasts long enough only when scan is called in the same expression.
    const std::string& text_;
    std::size_t at_;
};

}  // namespace

std::string_view spelling(Symbol symbol)
{
    for (const auto& [spelled, s] : kSymbols)
        if (s == symbol) return spelled;
    // Other has no row in the table and ends here.
    return "?";
}

std::vector<Token> scanLine(const std::string& text)
{
    return Scanner(text, 0).scan();
}

bool splitKeyword(std::vector<Token>& tokens, std::size_t index)
{
    if (index >= tokens.size() || tokens[index].kind != TokenKind::Name) return false;
    // A copy, because the token at index is overwritten below while its text and position are
    // still needed.
    const Token name = tokens[index];
    // A type sign belongs to the rest: "INPUTA$" is INPUT and A$.
    std::string word = name.text;
    while (!word.empty() && !std::isalnum(static_cast<unsigned char>(word.back())) && word.back() != '.')
        word.pop_back();
    const auto prefix = keywordPrefixOf(word);
    if (!prefix) return false;
    Token keyword;
    keyword.kind = TokenKind::Keyword;
    keyword.keyword = prefix->keyword;
    keyword.pos = name.pos;
    // Cut from the full name, not from the shortened word, so the type sign goes with the rest.
    std::vector<Token> rest = Scanner(name.text.substr(prefix->length), 0).scan();
    rest.pop_back();  // its End
    // The second scan counted from the start of the rest. For THEN50 at position 3, the 50 moves
    // from 0 to 3 + 4 = 7.
    for (Token& t : rest) t.pos += name.pos + prefix->length;
    tokens[index] = keyword;
    // The insertion may move the whole vector, so callers must not keep references or iterators
    // into it; indexes up to this one still hold.
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(index) + 1, rest.begin(), rest.end());
    return true;
}

}  // namespace tarvika::basic
