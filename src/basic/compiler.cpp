#include "basic/compiler.h"

#include "basic/data_items.h"
#include "basic/numeric_ops.h"
#include "basic/scanner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace tarvika::basic {

namespace {

using enum Keyword;

enum class Type { Num, Str };

// Deeper nesting is refused rather than risking the parser's own stack.
constexpr int kMaxNesting = 64;

// Where a jump to a program line is to be filled in once every line has its address.
struct LineFixup {
    std::size_t instr;
    int line;
};

struct RestoreFixup {
    std::size_t instr;
    int line;
};

// FOR, NEXT, WHILE and WEND in program order, for matching them up after the whole program is built.
struct LoopMark {
    enum Kind { For, Next, While, Wend } kind;
    int site = 0;               // FOR site or WHILE number
    int closes = 1;             // NEXT: how many loops it ends
    std::int32_t after = 0;     // address after the statement
};

struct FnParam {
    std::string name;
    Type type;
    int index;  // among the parameters of its type
};

class Compiler {
public:
    ProgramForm compile(const std::vector<NumberedLine>& lines)
    {
        declareFunctions(lines);
        for (const NumberedLine& line : lines) {
            form_.lineNumbers.push_back(line.number);
            form_.lineStarts.push_back(here());
            form_.lineFirstData.push_back(static_cast<std::int32_t>(form_.data.size()));
            compileLine(line);
        }
        emit(Op::End);
        resolve();
        return std::move(form_);
    }

private:
    // ---- Tokens ---------------------------------------------------------------------------------

    const Token& peek() const { return tokens_[at_]; }
    const Token& take() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }
    bool atEnd() const { return peek().kind == TokenKind::End; }
    bool atSymbol(const char* s) const { return peek().kind == TokenKind::Symbol && peek().text == s; }
    bool takeSymbol(const char* s)
    {
        if (!atSymbol(s)) return false;
        ++at_;
        return true;
    }
    // A keyword, also one written together with what follows it ("THEN50", "TO9"): where a keyword
    // can stand, no name could.
    bool atKeyword(Keyword k)
    {
        if (peek().kind == TokenKind::Keyword) return peek().keyword == k;
        if (peek().kind != TokenKind::Name) return false;
        const auto prefix = keywordPrefixOf(peek().text);
        if (!prefix || prefix->keyword != k) return false;
        splitKeyword(tokens_, at_);
        return true;
    }
    bool atExactKeyword(Keyword k) const { return peek().kind == TokenKind::Keyword && peek().keyword == k; }
    bool takeKeyword(Keyword k)
    {
        if (!atKeyword(k)) return false;
        ++at_;
        return true;
    }
    // The end of a statement: a colon, ELSE or the end of the line.
    bool atStatementEnd() const
    {
        return atEnd() || atSymbol(":") || (peek().kind == TokenKind::Keyword && peek().keyword == Else);
    }

    [[noreturn]] void fail(ErrorKind kind) const { throw ProgramError(kind, lineNumber_); }
    [[noreturn]] void expected(const std::string& what) const
    {
        throw ProgramError(ErrorKind::Syntax, lineNumber_, DetailKind::Expected, what);
    }
    [[noreturn]] void unexpected() const
    {
        throw ProgramError(ErrorKind::Syntax, lineNumber_, atEnd() ? DetailKind::None : DetailKind::Unexpected,
                           describe(peek()));
    }
    static std::string describe(const Token& t)
    {
        switch (t.kind) {
        case TokenKind::Keyword: return std::string(spelling(t.keyword));
        case TokenKind::String: return "\"" + t.text + "\"";
        case TokenKind::Number: return t.text;
        default: return t.text;
        }
    }
    void expectSymbol(const char* s)
    {
        if (!takeSymbol(s)) expected(s);
    }
    void expectKeyword(Keyword k)
    {
        if (!takeKeyword(k)) expected(std::string(spelling(k)));
    }

    // ---- Code -----------------------------------------------------------------------------------

    std::int32_t here() const { return static_cast<std::int32_t>(form_.code.size()); }
    std::size_t emit(Op op, std::int32_t a = 0, std::int32_t b = 0)
    {
        form_.code.push_back({op, a, b});
        return form_.code.size() - 1;
    }
    void patch(std::size_t instr) { form_.code[instr].a = here(); }

    std::int32_t numberConstant(double value)
    {
        for (std::size_t i = 0; i < form_.numbers.size(); ++i)
            if (form_.numbers[i] == value && std::signbit(form_.numbers[i]) == std::signbit(value))
                return static_cast<std::int32_t>(i);
        form_.numbers.push_back(value);
        return static_cast<std::int32_t>(form_.numbers.size() - 1);
    }
    std::int32_t stringConstant(const std::string& value)
    {
        form_.strings.push_back(value);
        return static_cast<std::int32_t>(form_.strings.size() - 1);
    }
    void pushNumber(double value) { emit(Op::PushNum, numberConstant(value)); }
    void pushString(const std::string& value) { emit(Op::PushStr, stringConstant(value)); }

    bool lastIsNumberConstant(std::size_t back) const
    {
        const std::size_t n = form_.code.size();
        return n >= back + 1 && n - back - 1 >= codeFloor_ && form_.code[n - back - 1].op == Op::PushNum;
    }
    double constantAt(std::size_t back) const { return form_.numbers[form_.code[form_.code.size() - back - 1].a]; }

    // Emits a binary numeric operation, folded into a constant when both sides are constants and the
    // result is an ordinary number (a fault is left for the run, where it names its line).
    void binary(Op op)
    {
        if (lastIsNumberConstant(0) && lastIsNumberConstant(1)) {
            const std::optional<double> value = foldBinary(op, constantAt(1), constantAt(0));
            if (value) {
                form_.code.resize(form_.code.size() - 2);
                pushNumber(*value);
                return;
            }
        }
        emit(op);
    }
    void unary(Op op)
    {
        if (lastIsNumberConstant(0)) {
            const std::optional<double> value = foldUnary(op, constantAt(0));
            if (value) {
                form_.code.pop_back();
                pushNumber(*value);
                return;
            }
        }
        emit(op);
    }

    // ---- Names ----------------------------------------------------------------------------------

    // The type a name has: its sign, or the DEFSTR/DEFINT letters for a name without one.
    Type typeOf(const std::string& name) const
    {
        const char sign = name.back();
        if (sign == '$') return Type::Str;
        if (sign == '%' || sign == '!' || sign == '#') return Type::Num;
        return defaultType(name) == '$' ? Type::Str : Type::Num;
    }
    char defaultType(const std::string& name) const { return letterTypes_[static_cast<std::size_t>(name[0] - 'A')]; }
    // One variable per name and type: A and A! are the same, A# and A% are others.
    std::string canonical(const std::string& name) const
    {
        std::string key = name;
        if (key.back() == '!') key.pop_back();
        const char sign = key.back();
        if (sign != '$' && sign != '%' && sign != '#') {
            const char implied = defaultType(key);
            if (implied != 'N') key += implied;
        }
        return key;
    }
    bool isInteger(const std::string& key) const { return key.back() == '%'; }

    std::int32_t variable(const std::string& key, Type type)
    {
        auto& table = type == Type::Num ? numVariables_ : strVariables_;
        auto& names = type == Type::Num ? form_.numVariables : form_.strVariables;
        const auto found = table.find(key);
        if (found != table.end()) return found->second;
        names.push_back(key);
        const auto index = static_cast<std::int32_t>(names.size() - 1);
        table.emplace(key, index);
        return index;
    }
    std::int32_t array(const std::string& key, Type type)
    {
        const auto found = arrays_.find(key);
        if (found != arrays_.end()) return found->second;
        form_.arrays.push_back({key, 0, type == Type::Str});
        const auto index = static_cast<std::int32_t>(form_.arrays.size() - 1);
        arrays_.emplace(key, index);
        return index;
    }
    std::int32_t temporary(Type type) { return variable(std::string("~") + std::to_string(temporaries_++), type); }

    const FnParam* parameter(const std::string& key) const
    {
        if (!fnParams_) return nullptr;
        for (const FnParam& p : *fnParams_)
            if (p.name == key) return &p;
        return nullptr;
    }

    // ---- Expressions ----------------------------------------------------------------------------

    struct Nesting {
        explicit Nesting(Compiler& c) : c_(c)
        {
            if (++c_.nesting_ > kMaxNesting) c_.fail(ErrorKind::OutOfMemory);
        }
        ~Nesting() { --c_.nesting_; }
        Compiler& c_;
    };

    Type expression()
    {
        Nesting guard(*this);
        return implication();
    }
    void numericExpression()
    {
        if (expression() != Type::Num) fail(ErrorKind::TypeMismatch);
    }
    void stringExpression()
    {
        if (expression() != Type::Str) fail(ErrorKind::TypeMismatch);
    }

    template <typename Next>
    Type logical(Keyword keyword, Op op, Next next)
    {
        Type left = (this->*next)();
        while (atKeyword(keyword)) {
            take();
            const Type right = (this->*next)();
            if (left != Type::Num || right != Type::Num) fail(ErrorKind::TypeMismatch);
            binary(op);
        }
        return left;
    }
    Type implication() { return logical(Imp, Op::Imp, &Compiler::equivalence); }
    Type equivalence() { return logical(Eqv, Op::Eqv, &Compiler::exclusiveOr); }
    Type exclusiveOr() { return logical(Xor, Op::Xor, &Compiler::disjunction); }
    Type disjunction() { return logical(Or, Op::Or, &Compiler::conjunction); }
    Type conjunction() { return logical(And, Op::And, &Compiler::negation); }

    Type negation()
    {
        if (takeKeyword(Not)) {
            Nesting guard(*this);
            if (negation() != Type::Num) fail(ErrorKind::TypeMismatch);
            unary(Op::Not);
            return Type::Num;
        }
        return comparison();
    }

    Type comparison()
    {
        Type left = additive();
        for (;;) {
            static const std::pair<const char*, std::pair<Op, Op>> ops[] = {
                {"=", {Op::Eq, Op::StrEq}},  {"<>", {Op::Ne, Op::StrNe}}, {"<", {Op::Lt, Op::StrLt}},
                {">", {Op::Gt, Op::StrGt}},  {"<=", {Op::Le, Op::StrLe}}, {">=", {Op::Ge, Op::StrGe}},
            };
            const std::pair<Op, Op>* found = nullptr;
            for (const auto& [symbol, pair] : ops)
                if (atSymbol(symbol)) found = &pair;
            if (!found) return left;
            take();
            const Type right = additive();
            if (left != right) fail(ErrorKind::TypeMismatch);
            if (left == Type::Num) {
                binary(found->first);
            } else {
                emit(found->second);
            }
            left = Type::Num;
        }
    }

    Type additive()
    {
        Type left = modulo();
        for (;;) {
            const bool plus = atSymbol("+");
            if (!plus && !atSymbol("-")) return left;
            take();
            const Type right = modulo();
            if (left != right) fail(ErrorKind::TypeMismatch);
            if (left == Type::Str) {
                if (!plus) fail(ErrorKind::TypeMismatch);
                concatenate();
            } else {
                binary(plus ? Op::Add : Op::Sub);
            }
        }
    }

    void concatenate()
    {
        const std::size_t n = form_.code.size();
        if (n >= 2 && n - 2 >= codeFloor_ && form_.code[n - 1].op == Op::PushStr && form_.code[n - 2].op == Op::PushStr) {
            const std::string joined = form_.strings[form_.code[n - 2].a] + form_.strings[form_.code[n - 1].a];
            if (joined.size() <= kMaxStringLength) {
                form_.code.resize(n - 2);
                pushString(joined);
                return;
            }
        }
        emit(Op::Concat);
    }

    Type numericLevel(Type (Compiler::*next)(), Keyword keyword, Op op)
    {
        Type left = (this->*next)();
        while (atKeyword(keyword)) {
            take();
            const Type right = (this->*next)();
            if (left != Type::Num || right != Type::Num) fail(ErrorKind::TypeMismatch);
            binary(op);
        }
        return left;
    }
    Type modulo() { return numericLevel(&Compiler::integerDivision, Mod, Op::Mod); }

    Type integerDivision()
    {
        Type left = multiplicative();
        while (takeSymbol("\\")) {
            const Type right = multiplicative();
            if (left != Type::Num || right != Type::Num) fail(ErrorKind::TypeMismatch);
            binary(Op::IntDiv);
        }
        return left;
    }

    Type multiplicative()
    {
        Type left = signedFactor();
        for (;;) {
            const bool times = atSymbol("*");
            if (!times && !atSymbol("/")) return left;
            take();
            const Type right = signedFactor();
            if (left != Type::Num || right != Type::Num) fail(ErrorKind::TypeMismatch);
            binary(times ? Op::Mul : Op::Div);
        }
    }

    // Unary minus binds less tightly than "^": -2^2 is -4.
    Type signedFactor()
    {
        if (atSymbol("-") || atSymbol("+")) {
            const bool minus = take().text == "-";
            Nesting guard(*this);
            if (signedFactor() != Type::Num) fail(ErrorKind::TypeMismatch);
            if (minus) unary(Op::Neg);
            return Type::Num;
        }
        return power();
    }

    Type power()
    {
        Type left = primary();
        while (takeSymbol("^")) {
            if (left != Type::Num) fail(ErrorKind::TypeMismatch);
            Nesting guard(*this);
            // An exponent may carry its own sign: 2^-1.
            if (atSymbol("-") || atSymbol("+")) {
                const bool minus = take().text == "-";
                if (power() != Type::Num) fail(ErrorKind::TypeMismatch);
                if (minus) unary(Op::Neg);
            } else if (primary() != Type::Num) {
                fail(ErrorKind::TypeMismatch);
            }
            binary(Op::Pow);
        }
        return left;
    }

    Type primary()
    {
        const Token& t = peek();
        switch (t.kind) {
        case TokenKind::Number: pushNumber(take().number); return Type::Num;
        case TokenKind::String: pushString(take().text); return Type::Str;
        case TokenKind::Name: return nameValue();
        case TokenKind::Keyword: return function();
        case TokenKind::Symbol:
            if (takeSymbol("(")) {
                const Type type = expression();
                expectSymbol(")");
                return type;
            }
            break;
        default: break;
        }
        if (atEnd() || atSymbol(":")) expected("expression");
        unexpected();
    }

    Type nameValue()
    {
        const std::string name = take().text;
        const std::string key = canonical(name);
        const Type type = typeOf(name);
        if (atSymbol("(")) {
            const int count = subscripts();
            emit(type == Type::Num ? Op::LoadNumElem : Op::LoadStrElem, array(key, type), count);
            return type;
        }
        if (const FnParam* p = parameter(key)) {
            emit(p->type == Type::Num ? Op::LoadParamNum : Op::LoadParamStr, p->index);
            return p->type;
        }
        emit(type == Type::Num ? Op::LoadNum : Op::LoadStr, variable(key, type));
        return type;
    }

    // "(" subscripts ")", each a number; returns how many.
    int subscripts()
    {
        expectSymbol("(");
        int count = 0;
        do {
            numericExpression();
            ++count;
        } while (takeSymbol(","));
        expectSymbol(")");
        return count;
    }

    // Arguments in parentheses, each of the given type.
    void arguments(std::initializer_list<Type> types)
    {
        expectSymbol("(");
        bool first = true;
        for (const Type type : types) {
            if (!first) expectSymbol(",");
            first = false;
            if (expression() != type) fail(ErrorKind::TypeMismatch);
        }
        expectSymbol(")");
    }

    Type function()
    {
        const Keyword k = peek().keyword;
        struct Simple {
            Keyword keyword;
            Op op;
            Type argument;
            Type result;
        };
        static const Simple simple[] = {
            {Abs, Op::Abs, Type::Num, Type::Num},     {Atn, Op::Atn, Type::Num, Type::Num},
            {Cos, Op::Cos, Type::Num, Type::Num},     {Exp, Op::Exp, Type::Num, Type::Num},
            {Int, Op::Int, Type::Num, Type::Num},     {Log, Op::Log, Type::Num, Type::Num},
            {Sgn, Op::Sgn, Type::Num, Type::Num},     {Sin, Op::Sin, Type::Num, Type::Num},
            {Sqr, Op::Sqr, Type::Num, Type::Num},     {Tan, Op::Tan, Type::Num, Type::Num},
            {Fix, Op::Fix, Type::Num, Type::Num},     {Cint, Op::Cint, Type::Num, Type::Num},
            {Peek, Op::Peek, Type::Num, Type::Num},   {Len, Op::Len, Type::Str, Type::Num},
            {Asc, Op::Asc, Type::Str, Type::Num},     {Val, Op::Val, Type::Str, Type::Num},
            {ChrS, Op::ChrS, Type::Num, Type::Str},   {StrS, Op::StrS, Type::Num, Type::Str},
            {SpaceS, Op::SpaceS, Type::Num, Type::Str}, {HexS, Op::HexS, Type::Num, Type::Str},
            {OctS, Op::OctS, Type::Num, Type::Str},   {Eof, Op::Eof, Type::Num, Type::Num},
            {Pos, Op::Pos, Type::Num, Type::Num},
        };
        for (const Simple& s : simple) {
            if (s.keyword != k) continue;
            take();
            arguments({s.argument});
            if (s.result == Type::Num && s.argument == Type::Num) {
                unary(s.op);
            } else {
                emit(s.op);
            }
            return s.result;
        }
        take();
        switch (k) {
        case Csng:
        case Cdbl: arguments({Type::Num}); return Type::Num;
        case Rnd:
            if (atSymbol("(")) {
                arguments({Type::Num});
            } else {
                pushNumber(1);
            }
            emit(Op::Rnd);
            return Type::Num;
        case Timer: emit(Op::Timer); return Type::Num;
        case InkeyS: emit(Op::InkeyS); return Type::Str;
        case TimeS: emit(Op::TimeS); return Type::Str;
        case LeftS: arguments({Type::Str, Type::Num}); emit(Op::LeftS); return Type::Str;
        case RightS: arguments({Type::Str, Type::Num}); emit(Op::RightS); return Type::Str;
        case MidS: {
            expectSymbol("(");
            stringExpression();
            expectSymbol(",");
            numericExpression();
            const bool count = takeSymbol(",");
            if (count) numericExpression();
            expectSymbol(")");
            emit(Op::MidS, count ? 3 : 2);
            return Type::Str;
        }
        case Instr: {
            expectSymbol("(");
            int count = 2;
            if (expression() == Type::Num) {
                count = 3;
                expectSymbol(",");
                stringExpression();
            }
            expectSymbol(",");
            stringExpression();
            expectSymbol(")");
            emit(Op::Instr, count);
            return Type::Num;
        }
        case StringS: {
            expectSymbol("(");
            numericExpression();
            expectSymbol(",");
            const Type fill = expression();
            expectSymbol(")");
            emit(fill == Type::Num ? Op::StringNum : Op::StringStr);
            return Type::Str;
        }
        case Fn: return functionCall();
        default: break;
        }
        --at_;
        unexpected();
    }

    Type functionCall()
    {
        if (peek().kind != TokenKind::Name) expected("FN");
        const std::string key = canonical(take().text);
        const auto found = functions_.find(key);
        if (found == functions_.end()) fail(ErrorKind::UndefinedFunction);
        const int index = found->second;
        const std::vector<Type>& types = functionParams_[static_cast<std::size_t>(index)];
        if (!types.empty()) {
            expectSymbol("(");
            for (std::size_t i = 0; i < types.size(); ++i) {
                if (i) expectSymbol(",");
                if (expression() != types[i]) fail(ErrorKind::TypeMismatch);
            }
            expectSymbol(")");
        }
        emit(Op::CallFn, index);
        return form_.functions[static_cast<std::size_t>(index)].isString ? Type::Str : Type::Num;
    }

    // ---- Lines and statements -------------------------------------------------------------------

    void compileLine(const NumberedLine& line)
    {
        lineNumber_ = line.number;
        tokens_ = scanLine(line.text);
        at_ = 0;
        statements();
        if (!atEnd()) unexpected();
    }

    // Statements separated by colons, up to the end of the line or an ELSE.
    void statements()
    {
        for (;;) {
            while (takeSymbol(":")) {
            }
            if (atEnd() || (peek().kind == TokenKind::Keyword && peek().keyword == Else)) return;
            statementOrSplit();
            if (atEnd() || (peek().kind == TokenKind::Keyword && peek().keyword == Else)) return;
            if (!takeSymbol(":")) unexpected();
        }
    }

    // A statement; one that begins with a keyword written together with what follows ("PRINTA",
    // "FORI=1TO9", "GOTO100") is read so when it cannot be read as an assignment.
    void statementOrSplit()
    {
        codeFloor_ = form_.code.size();
        if (peek().kind != TokenKind::Name || !keywordPrefixOf(peek().text)) {
            statement();
            return;
        }
        const std::vector<Token> tokens = tokens_;
        const std::size_t at = at_;
        const Checkpoint checkpoint = save();
        try {
            statement();
            if (atStatementEnd()) return;
        } catch (const ProgramError&) {
        }
        tokens_ = tokens;
        at_ = at;
        restore(checkpoint);
        splitKeyword(tokens_, at_);
        statement();
    }

    struct Checkpoint {
        std::size_t code, fixups, restores, marks, data, numbers, strings;
    };
    Checkpoint save() const
    {
        return {form_.code.size(),  lineFixups_.size(),   restoreFixups_.size(), loopMarks_.size(),
                form_.data.size(), form_.numbers.size(), form_.strings.size()};
    }
    void restore(const Checkpoint& c)
    {
        form_.code.resize(c.code);
        lineFixups_.resize(c.fixups);
        restoreFixups_.resize(c.restores);
        loopMarks_.resize(c.marks);
        form_.data.resize(c.data);
        form_.numbers.resize(c.numbers);
        form_.strings.resize(c.strings);
    }

    void statement()
    {
        const Token& t = peek();
        if (t.kind == TokenKind::Name) {
            assignment();
            return;
        }
        if (t.kind == TokenKind::Symbol && t.text == "?") {
            take();
            printStatement();
            return;
        }
        if (t.kind != TokenKind::Keyword) unexpected();
        const Keyword k = take().keyword;
        switch (k) {
        case Print: printStatement(); return;
        case Input: inputStatement(); return;
        case Line: lineInputStatement(); return;
        case Let:
            if (peek().kind != TokenKind::Name) expected("name");
            assignment();
            return;
        case If: ifStatement(); return;
        case Goto: jumpToLine(Op::Jump); return;
        case Gosub: jumpToLine(Op::Gosub); return;
        case Return:
            if (peek().kind == TokenKind::Number) {
                const std::size_t instr = emit(Op::Return, 1);
                emit(Op::Jump);
                lineFixups_.push_back({instr + 1, lineNumberOperand()});
            } else {
                emit(Op::Return, 0);
            }
            return;
        case On: onStatement(); return;
        case For: forStatement(); return;
        case Next: nextStatement(); return;
        case While: whileStatement(); return;
        case Wend:
            emit(Op::Wend);
            loopMarks_.push_back({LoopMark::Wend, 0, 1, here()});
            return;
        case Dim: dimStatement(); return;
        case Data: dataStatement(); return;
        case Read: readStatement(); return;
        case Restore: restoreStatement(); return;
        case Def: defStatement(); return;
        case Defint: letterTypes('%'); return;
        case Defstr: letterTypes('$'); return;
        case Defsng:
        case Defdbl: letterTypes('N'); return;
        case Rem: at_ = tokens_.size() - 1; return;
        case End: emit(Op::End); return;
        case Stop: emit(Op::Stop); return;
        case Randomize:
            if (atStatementEnd() || (atExactKeyword(Timer) && take().kind == TokenKind::Keyword)) {
                emit(Op::Randomize);
            } else {
                numericExpression();
                emit(Op::Seed);
            }
            return;
        case Cls: emit(Op::Cls); return;
        case Beep: emit(Op::Beep); return;
        case Click: numericExpression(); emit(Op::Click); return;
        case Sound: soundStatement(); return;
        case Sleep: numericExpression(); emit(Op::Sleep); return;
        case Poke:
            numericExpression();
            expectSymbol(",");
            numericExpression();
            emit(Op::Poke);
            return;
        case Swap: swapStatement(); return;
        case Open: openStatement(); return;
        case Close:
            while (!atStatementEnd()) take();
            emit(Op::CloseData);
            return;
        case Option:
            expectKeyword(Base);
            if (peek().kind != TokenKind::Number || (peek().number != 0 && peek().number != 1)) expected("0");
            form_.optionBase = static_cast<int>(take().number);
            return;
        case Erase:
            do {
                if (peek().kind != TokenKind::Name) expected("name");
                const std::string name = take().text;
                const Type type = typeOf(name);
                emit(type == Type::Num ? Op::EraseNum : Op::EraseStr, array(canonical(name), type));
            } while (takeSymbol(","));
            return;
        case Clear:
            while (!atStatementEnd()) take();
            emit(Op::ClearAll);
            return;
        // The look of a screen nobody sees: accepted and left alone.
        case Width:
        case Color:
        case Key:
        case Locate:
        case Screen:
            while (!atStatementEnd()) take();
            return;
        default: break;
        }
        --at_;
        unexpected();
    }

    // A variable or array element to be written: its subscripts are pushed now.
    struct Target {
        Type type;
        bool element;
        std::int32_t index;
        int subscripts;
        bool integer;
    };

    Target target()
    {
        if (peek().kind != TokenKind::Name) expected("name");
        const std::string name = take().text;
        const std::string key = canonical(name);
        const Type type = typeOf(name);
        if (atSymbol("(")) {
            const int count = subscripts();
            return {type, true, array(key, type), count, isInteger(key)};
        }
        return {type, false, variable(key, type), 0, isInteger(key)};
    }

    void store(const Target& t)
    {
        if (t.type == Type::Num && t.integer) emit(Op::Cint);
        if (t.element) {
            emit(t.type == Type::Num ? Op::StoreNumElem : Op::StoreStrElem, t.index, t.subscripts);
        } else {
            emit(t.type == Type::Num ? Op::StoreNum : Op::StoreStr, t.index);
        }
    }

    // The target's subscripts once more and its value (for INPUT, which may keep it).
    void loadAgain(const Target& t, std::size_t subscriptsFrom, std::size_t subscriptsTo)
    {
        if (t.element) {
            for (std::size_t i = subscriptsFrom; i < subscriptsTo; ++i) form_.code.push_back(form_.code[i]);
            emit(t.type == Type::Num ? Op::LoadNumElem : Op::LoadStrElem, t.index, t.subscripts);
        } else {
            emit(t.type == Type::Num ? Op::LoadNum : Op::LoadStr, t.index);
        }
    }

    void assignment()
    {
        const Target t = target();
        expectSymbol("=");
        if (expression() != t.type) fail(ErrorKind::TypeMismatch);
        store(t);
    }

    void printStatement()
    {
        if (atExactKeyword(Using)) unexpected();
        if (atSymbol("#")) unexpected();
        bool lineOpen = true;  // the last thing printed wants a new line after it
        while (!atStatementEnd()) {
            if (takeSymbol(";")) {
                lineOpen = false;
                continue;
            }
            if (takeSymbol(",")) {
                pushString("");
                emit(Op::PrintStr, 2);
                lineOpen = false;
                continue;
            }
            if (atExactKeyword(Tab) || atExactKeyword(Spc)) {
                const bool tab = take().keyword == Tab;
                expectSymbol("(");
                numericExpression();
                expectSymbol(")");
                emit(tab ? Op::PrintTab : Op::PrintSpc);
                const bool separated = takeSymbol(";");
                if (!separated && atStatementEnd()) {
                    pushString("");
                    emit(Op::PrintStr, 0);
                    lineOpen = false;
                }
                continue;
            }
            const Type type = expression();
            int mode = 1;
            if (takeSymbol(",")) {
                mode = 2;
            } else if (takeSymbol(";")) {
                mode = 1;
            } else if (atStatementEnd()) {
                mode = 0;
            }
            emit(type == Type::Num ? Op::PrintNum : Op::PrintStr, mode);
            lineOpen = false;
            if (mode == 0) return;
        }
        if (lineOpen) {
            pushString("");
            emit(Op::PrintStr, 0);
        }
    }

    void inputStatement()
    {
        if (takeSymbol("#")) {
            fileNumber();
            expectSymbol(",");
            do {
                const Target t = target();
                emit(t.type == Type::Num ? Op::FileInputNum : Op::FileInputStr);
                store(t);
            } while (takeSymbol(","));
            return;
        }
        takeSymbol(";");
        std::string prompt;
        bool question = true;
        if (peek().kind == TokenKind::String) {
            prompt = take().text;
            if (takeSymbol(",")) {
                question = false;
            } else if (!takeSymbol(";")) {
                expected(";");
            }
        }
        emit(Op::InputPrompt, stringConstant(prompt), question ? 1 : 0);
        do {
            const std::size_t from = form_.code.size();
            const Target t = target();
            loadAgain(t, from, form_.code.size());
            emit(t.type == Type::Num ? Op::InputNum : Op::InputStr);
            store(t);
        } while (takeSymbol(","));
    }

    void lineInputStatement()
    {
        expectKeyword(Input);
        if (takeSymbol("#")) {
            fileNumber();
            expectSymbol(",");
            const Target t = target();
            if (t.type != Type::Str) fail(ErrorKind::TypeMismatch);
            emit(Op::FileLineInput);
            store(t);
            return;
        }
        takeSymbol(";");
        std::string prompt;
        if (peek().kind == TokenKind::String) {
            prompt = take().text;
            if (!takeSymbol(";") && !takeSymbol(",")) expected(";");
        }
        emit(Op::InputPrompt, stringConstant(prompt), 0);
        const std::size_t from = form_.code.size();
        const Target t = target();
        if (t.type != Type::Str) fail(ErrorKind::TypeMismatch);
        loadAgain(t, from, form_.code.size());
        emit(Op::LineInput);
        store(t);
    }

    // Only data.dta can be read, so a file number only names it.
    void fileNumber()
    {
        if (peek().kind != TokenKind::Number) expected("1");
        take();
    }

    void openStatement()
    {
        stringExpression();
        expectKeyword(For);
        expectKeyword(Input);
        expectKeyword(As);
        takeSymbol("#");
        fileNumber();
        emit(Op::OpenData);
    }

    // A number past the highest line cannot name one (and would not fit the operand).
    std::int32_t lineNumberOperand()
    {
        if (peek().kind != TokenKind::Number || !(peek().number <= kHighestLineNumber)) expected("line number");
        return static_cast<std::int32_t>(take().number);
    }

    void jumpToLine(Op op)
    {
        const std::int32_t line = lineNumberOperand();
        lineFixups_.push_back({emit(op, -1, line), line});
    }

    void ifStatement()
    {
        numericExpression();
        const std::size_t skip = emit(Op::JumpIfFalse);
        if (takeKeyword(Goto)) {
            jumpToLine(Op::Jump);
        } else {
            expectKeyword(Then);
            if (peek().kind == TokenKind::Number) {
                jumpToLine(Op::Jump);
            } else {
                statements();
            }
        }
        if (takeKeyword(Else)) {
            const std::size_t over = emit(Op::Jump);
            patch(skip);
            if (peek().kind == TokenKind::Number) {
                jumpToLine(Op::Jump);
            } else {
                statements();
            }
            patch(over);
        } else {
            patch(skip);
        }
    }

    void onStatement()
    {
        numericExpression();
        const bool gosub = takeKeyword(Gosub);
        if (!gosub) expectKeyword(Goto);
        OnTable table;
        do {
            table.lines.push_back(lineNumberOperand());
            table.targets.push_back(-1);
        } while (takeSymbol(","));
        form_.onTables.push_back(std::move(table));
        emit(gosub ? Op::OnGosub : Op::OnGoto, static_cast<std::int32_t>(form_.onTables.size() - 1));
    }

    void forStatement()
    {
        const Target t = target();
        if (t.type != Type::Num || t.element) expected("name");
        expectSymbol("=");
        numericExpression();
        store(t);
        expectKeyword(To);
        numericExpression();
        if (takeKeyword(Step)) {
            numericExpression();
        } else {
            pushNumber(1);
        }
        form_.fors.push_back({t.index, -1});
        const auto site = static_cast<std::int32_t>(form_.fors.size() - 1);
        emit(Op::For, site);
        loopMarks_.push_back({LoopMark::For, site, 1, here()});
    }

    void nextStatement()
    {
        NextSite site;
        if (!atStatementEnd()) {
            do {
                const Target t = target();
                if (t.type != Type::Num || t.element) expected("name");
                site.variables.push_back(t.index);
            } while (takeSymbol(","));
        }
        const int closes = std::max<int>(1, static_cast<int>(site.variables.size()));
        form_.nexts.push_back(std::move(site));
        emit(Op::Next, static_cast<std::int32_t>(form_.nexts.size() - 1));
        loopMarks_.push_back({LoopMark::Next, 0, closes, here()});
    }

    void whileStatement()
    {
        const std::int32_t top = here();
        numericExpression();
        form_.wendAfter.push_back(-1);
        const auto site = static_cast<std::int32_t>(form_.wendAfter.size() - 1);
        emit(Op::While, site, top);
        loopMarks_.push_back({LoopMark::While, site, 1, here()});
    }

    void dimStatement()
    {
        do {
            if (peek().kind != TokenKind::Name) expected("name");
            const std::string name = take().text;
            const Type type = typeOf(name);
            const int count = subscripts();
            emit(type == Type::Num ? Op::DimNum : Op::DimStr, array(canonical(name), type), count);
        } while (takeSymbol(","));
    }

    void dataStatement()
    {
        if (peek().kind != TokenKind::Data) return;
        for (DataItem& item : splitDataItems(take().text)) {
            item.line = lineNumber_;
            form_.data.push_back(std::move(item));
        }
    }

    void readStatement()
    {
        do {
            const Target t = target();
            emit(t.type == Type::Num ? Op::ReadNum : Op::ReadStr);
            store(t);
        } while (takeSymbol(","));
    }

    void restoreStatement()
    {
        if (peek().kind == TokenKind::Number) {
            const int line = lineNumberOperand();
            restoreFixups_.push_back({emit(Op::Restore, 0, line), line});
        } else {
            emit(Op::Restore, 0, -1);
        }
    }

    void letterTypes(char type)
    {
        do {
            if (peek().kind != TokenKind::Name || peek().text.size() != 1) expected("letter");
            const char first = take().text[0];
            char last = first;
            if (takeSymbol("-")) {
                if (peek().kind != TokenKind::Name || peek().text.size() != 1) expected("letter");
                last = take().text[0];
            }
            for (char c = first; c <= last; ++c) letterTypes_[static_cast<std::size_t>(c - 'A')] = type;
        } while (takeSymbol(","));
    }

    void soundStatement()
    {
        int count = 0;
        do {
            numericExpression();
            ++count;
        } while (takeSymbol(","));
        if (count == 1) expected(",");
        if (count == 2) {
            emit(Op::SoundTicks);
        } else {
            emit(Op::Sound, count - 2);
        }
    }

    void swapStatement()
    {
        const std::size_t firstFrom = form_.code.size();
        const Target a = target();
        std::vector<basic::Instr> firstSubscripts(form_.code.begin() + static_cast<std::ptrdiff_t>(firstFrom),
                                           form_.code.end());
        form_.code.resize(firstFrom);
        expectSymbol(",");
        const std::size_t secondFrom = form_.code.size();
        const Target b = target();
        std::vector<basic::Instr> secondSubscripts(form_.code.begin() + static_cast<std::ptrdiff_t>(secondFrom),
                                            form_.code.end());
        form_.code.resize(secondFrom);
        if (a.type != b.type) fail(ErrorKind::TypeMismatch);
        const std::int32_t temp = temporary(a.type);
        const auto append = [&](const std::vector<basic::Instr>& code) {
            form_.code.insert(form_.code.end(), code.begin(), code.end());
        };
        const Target tempTarget{a.type, false, temp, 0, false};
        // temp = a; a = b; b = temp
        append(firstSubscripts);
        loadAgain(a, 0, 0);
        store(tempTarget);
        append(firstSubscripts);
        append(secondSubscripts);
        loadAgain(b, 0, 0);
        store(a);
        append(secondSubscripts);
        emit(a.type == Type::Num ? Op::LoadNum : Op::LoadStr, temp);
        store(b);
    }

    // ---- DEF FN ---------------------------------------------------------------------------------

    // Every DEF FN is known before the first line is built, so a call may come before its DEF.
    void declareFunctions(const std::vector<NumberedLine>& lines)
    {
        for (const NumberedLine& line : lines) {
            lineNumber_ = line.number;
            std::vector<Token> tokens = scanLine(line.text);
            for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
                if (tokens[i].kind != TokenKind::Keyword || tokens[i].keyword != Def) continue;
                if (tokens[i + 1].kind != TokenKind::Keyword || tokens[i + 1].keyword != Fn) continue;
                if (tokens[i + 2].kind != TokenKind::Name) continue;
                const std::string name = tokens[i + 2].text;
                const std::string key = canonical(name);
                if (functions_.count(key)) continue;
                std::vector<Type> types;
                std::size_t j = i + 3;
                if (tokens[j].kind == TokenKind::Symbol && tokens[j].text == "(") {
                    for (++j; j + 1 < tokens.size() && tokens[j].kind == TokenKind::Name; j += 2) {
                        types.push_back(typeOf(tokens[j].text));
                        if (tokens[j + 1].kind != TokenKind::Symbol || tokens[j + 1].text != ",") break;
                    }
                }
                declare(key, typeOf(name) == Type::Str, types);
            }
        }
    }

    void declare(const std::string& key, bool isString, const std::vector<Type>& types)
    {
        FnInfo info{key, 0, 0, isString};
        for (const Type type : types) (type == Type::Num ? info.numParams : info.strParams) += 1;
        functions_.emplace(key, static_cast<int>(form_.functions.size()));
        form_.functions.push_back(info);
        functionParams_.push_back(types);
    }

    void defStatement()
    {
        if (!takeKeyword(Fn)) expected("FN");
        if (peek().kind != TokenKind::Name) expected("name");
        const std::string name = take().text;
        const std::string key = canonical(name);
        std::vector<FnParam> params;
        int counts[2] = {0, 0};
        if (takeSymbol("(")) {
            do {
                if (peek().kind != TokenKind::Name) expected("name");
                const std::string param = take().text;
                const Type type = typeOf(param);
                params.push_back({canonical(param), type, counts[type == Type::Num ? 0 : 1]++});
            } while (takeSymbol(","));
            expectSymbol(")");
        }
        if (!functions_.count(key)) {
            std::vector<Type> types;
            for (const FnParam& p : params) types.push_back(p.type);
            declare(key, typeOf(name) == Type::Str, types);
        }
        const int index = functions_.at(key);
        // A second DEF of the same name with other parameters is refused.
        const std::vector<Type>& declared = functionParams_[static_cast<std::size_t>(index)];
        if (declared.size() != params.size()) fail(ErrorKind::DuplicateDefinition);
        for (std::size_t i = 0; i < params.size(); ++i)
            if (declared[i] != params[i].type) fail(ErrorKind::DuplicateDefinition);
        expectSymbol("=");
        const std::size_t set = emit(Op::SetFn, index);
        const std::size_t over = emit(Op::Jump);
        form_.code[set].b = here();
        fnParams_ = &params;
        const std::size_t floor = codeFloor_;
        codeFloor_ = form_.code.size();
        Type type;
        try {
            type = expression();
        } catch (...) {
            fnParams_ = nullptr;
            codeFloor_ = floor;
            throw;
        }
        fnParams_ = nullptr;
        codeFloor_ = floor;
        if ((type == Type::Str) != form_.functions[static_cast<std::size_t>(index)].isString)
            fail(ErrorKind::TypeMismatch);
        emit(type == Type::Num ? Op::ReturnNum : Op::ReturnStr);
        patch(over);
    }

    // ---- After the last line --------------------------------------------------------------------

    std::int32_t lineAddress(int line) const
    {
        const auto found = std::lower_bound(form_.lineNumbers.begin(), form_.lineNumbers.end(), line);
        if (found == form_.lineNumbers.end() || *found != line) return -1;
        return form_.lineStarts[static_cast<std::size_t>(found - form_.lineNumbers.begin())];
    }

    void resolve()
    {
        for (const LineFixup& f : lineFixups_) form_.code[f.instr].a = lineAddress(f.line);
        for (OnTable& table : form_.onTables)
            for (std::size_t i = 0; i < table.lines.size(); ++i) table.targets[i] = lineAddress(table.lines[i]);
        for (const RestoreFixup& f : restoreFixups_) {
            const auto found = std::lower_bound(form_.lineNumbers.begin(), form_.lineNumbers.end(), f.line);
            form_.code[f.instr].a = -1;
            if (found != form_.lineNumbers.end() && *found == f.line)
                form_.code[f.instr].a =
                    form_.lineFirstData[static_cast<std::size_t>(found - form_.lineNumbers.begin())];
        }
        matchLoops();
    }

    // A FOR that runs no round and a WHILE whose condition is false go on after their partner: the
    // NEXT or WEND that closes them in the program's text.
    void matchLoops()
    {
        for (std::size_t i = 0; i < loopMarks_.size(); ++i) {
            const LoopMark& open = loopMarks_[i];
            if (open.kind != LoopMark::For && open.kind != LoopMark::While) continue;
            const bool isFor = open.kind == LoopMark::For;
            int depth = 0;
            for (std::size_t j = i + 1; j < loopMarks_.size(); ++j) {
                const LoopMark& m = loopMarks_[j];
                if (isFor && m.kind == LoopMark::For) ++depth;
                if (!isFor && m.kind == LoopMark::While) ++depth;
                if ((isFor && m.kind == LoopMark::Next) || (!isFor && m.kind == LoopMark::Wend)) {
                    depth -= isFor ? m.closes : 1;
                    if (depth < 0) {
                        (isFor ? form_.fors[static_cast<std::size_t>(open.site)].afterNext
                               : form_.wendAfter[static_cast<std::size_t>(open.site)]) = m.after;
                        break;
                    }
                }
            }
        }
    }

    ProgramForm form_;
    int lineNumber_ = 0;
    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    int nesting_ = 0;
    int temporaries_ = 0;
    // Constant folding looks no further back than this (the start of a function's body).
    std::size_t codeFloor_ = 0;
    std::map<std::string, std::int32_t> numVariables_, strVariables_, arrays_;
    std::map<std::string, int> functions_;
    std::vector<std::vector<Type>> functionParams_;
    const std::vector<FnParam>* fnParams_ = nullptr;
    std::vector<LineFixup> lineFixups_;
    std::vector<RestoreFixup> restoreFixups_;
    std::vector<LoopMark> loopMarks_;
    // Per letter: 'N' number, '$' string, '%' integer, for names without a type sign.
    std::array<char, 26> letterTypes_ = [] {
        std::array<char, 26> types{};
        types.fill('N');
        return types;
    }();
};

}  // namespace

ProgramForm compileProgram(const std::vector<NumberedLine>& lines)
{
    return Compiler().compile(lines);
}

}  // namespace tarvika::basic
