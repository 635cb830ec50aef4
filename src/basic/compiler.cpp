/*
 * Turns the numbered lines of a BASIC program into a flat list of stack-machine instructions with
 * tables of constants, names, DATA items and loops. A first pass collects the DEF FN headings, the
 * main pass parses each line by recursive descent and emits code while reading, with no syntax
 * tree between, and a last pass fills in line addresses and loop partners. Expression methods
 * return the type of the value their code leaves on the stack, and the caller checks it before
 * emitting what uses it. The token position and the growing code are shared by the parsing
 * methods, so the order of calls is the order of instructions. Errors leave as ProgramError with
 * the current line number; just the trial reading of an assignment catches one and rolls back.
 */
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

// What an expression leaves on the stack. Integer variables count as Num too; their "%" matters
// when store() rounds the value on its way in.
enum class Type { Num, Str };

// Deeper nesting is refused rather than risking the parser's own stack.
constexpr int kMaxNesting = 64;

// A line number that names a place, filled in once every line has its address: the line's first
// instruction for a jump, its first DATA item for RESTORE.
struct LineFixup {
    // Chooses the table resolve() reads the address from: lineStarts for Code, lineFirstData for
    // Data.
    enum class Place { Code, Data } place;
    // An index into the code rather than a pointer, because the code vector moves as it grows.
    std::size_t instr;
    int line;
};

// FOR, NEXT, WHILE and WEND in program order, for matching them up after the whole program is built.
struct LoopMark {
    enum Kind { For, Next, While, Wend } kind;
    // An index into form_.fors or form_.wendAfter, where matchLoops() writes the way out of the
    // loop. NEXT and WEND have no entry of their own there and leave it 0.
    int site = 0;               // FOR site or WHILE number
    int closes = 1;             // NEXT: how many loops it ends
    std::int32_t after = 0;     // address after the statement
};

// A parameter of the function whose body is being built. Numbers and strings are numbered apart:
// for (X, S$, Y) the indexes are X 0, S$ 0 and Y 1.
struct FnParam {
    std::string name;
    Type type;
    int index;  // among the parameters of its type
};

// An operator between two operands, written as a mark or as a keyword.
struct BinaryOperator {
    int level;  // 0 binds least
    std::optional<Symbol> symbol;
    std::optional<Keyword> keyword;
    Op numbers;
    std::optional<Op> strings;  // for two strings: a comparison or Concat; none: a type mismatch
};

// The binary operators by level, from the loosest. The operand of a level is an expression of the
// levels below it; NOT stands before an operand of the comparisons, a sign before one of "*" and
// "/"; "^" binds tightest of all (see power()).
constexpr int kComparisonLevel = 5;
// One past the last level in the table. binaryLevel() hands over to signedFactor() here, so a new
// level in the table means moving this number up as well.
constexpr int kSignLevel = 10;
// A row has either a symbol or a keyword; binaryOperatorAt() reads the keyword without a check
// when there is no symbol. Levels must run without a gap from 0 to kSignLevel - 1. As an example
// of the order, 7 MOD 4 * 2 takes 4 * 2 first, because "*" is level 9 and MOD level 7, and gives 7
// MOD 8 = 7.
constexpr BinaryOperator kBinaryOperators[] = {
    {0, {}, Imp, Op::Imp, {}},
    {1, {}, Eqv, Op::Eqv, {}},
    {2, {}, Xor, Op::Xor, {}},
    {3, {}, Or, Op::Or, {}},
    {4, {}, And, Op::And, {}},
    {kComparisonLevel, Symbol::Equal, {}, Op::Eq, Op::StrEq},
    {kComparisonLevel, Symbol::NotEqual, {}, Op::Ne, Op::StrNe},
    {kComparisonLevel, Symbol::Less, {}, Op::Lt, Op::StrLt},
    {kComparisonLevel, Symbol::Greater, {}, Op::Gt, Op::StrGt},
    {kComparisonLevel, Symbol::LessEqual, {}, Op::Le, Op::StrLe},
    {kComparisonLevel, Symbol::GreaterEqual, {}, Op::Ge, Op::StrGe},
    {6, Symbol::Plus, {}, Op::Add, Op::Concat},
    {6, Symbol::Minus, {}, Op::Sub, {}},
    {7, {}, Mod, Op::Mod, {}},
    {8, Symbol::IntegerDivide, {}, Op::IntDiv, {}},
    {9, Symbol::Times, {}, Op::Mul, {}},
    {9, Symbol::Divide, {}, Op::Div, {}},
};

// A function of one argument that is one instruction.
struct SimpleFunction {
    Keyword keyword;
    Op op;
    Type argument;
    Type result;
};

// A row from number to number is offered to foldUnary() when its argument is a constant. One whose
// result depends on the run, such as PEEK, EOF or POS, therefore needs foldUnary() to give no
// value for it.
constexpr SimpleFunction kSimpleFunctions[] = {
    {Abs, Op::Abs, Type::Num, Type::Num},       {Atn, Op::Atn, Type::Num, Type::Num},
    {Cos, Op::Cos, Type::Num, Type::Num},       {Exp, Op::Exp, Type::Num, Type::Num},
    {Int, Op::Int, Type::Num, Type::Num},       {Log, Op::Log, Type::Num, Type::Num},
    {Sgn, Op::Sgn, Type::Num, Type::Num},       {Sin, Op::Sin, Type::Num, Type::Num},
    {Sqr, Op::Sqr, Type::Num, Type::Num},       {Tan, Op::Tan, Type::Num, Type::Num},
    {Fix, Op::Fix, Type::Num, Type::Num},       {Cint, Op::Cint, Type::Num, Type::Num},
    {Peek, Op::Peek, Type::Num, Type::Num},     {Len, Op::Len, Type::Str, Type::Num},
    {Asc, Op::Asc, Type::Str, Type::Num},       {Val, Op::Val, Type::Str, Type::Num},
    {ChrS, Op::ChrS, Type::Num, Type::Str},     {StrS, Op::StrS, Type::Num, Type::Str},
    {SpaceS, Op::SpaceS, Type::Num, Type::Str}, {HexS, Op::HexS, Type::Num, Type::Str},
    {OctS, Op::OctS, Type::Num, Type::Str},     {Eof, Op::Eof, Type::Num, Type::Num},
    {Pos, Op::Pos, Type::Num, Type::Num},
};

// One object builds one program: compile() moves the finished form out, and nothing resets the
// name tables or letter types for a second use.
class Compiler {
public:
    // The lines must come in ascending order of number, since lineIndex() finds them by binary
    // search.
    ProgramForm compile(const std::vector<NumberedLine>& lines)
    {
        // Has to run before any line is compiled: functionCall() needs the parameter types and the
        // result type of a function whose DEF may stand further down.
        declareFunctions(lines);
        for (const NumberedLine& line : lines) {
            form_.lineNumbers.push_back(line.number);
            form_.lineStarts.push_back(here());
            form_.lineFirstData.push_back(static_cast<std::int32_t>(form_.data.size()));
            compileLine(line);
        }
        // Ends a program that runs off its last line, and gives a jump past the last statement
        // somewhere to land: an IF on the last line that is false goes here.
        emit(Op::End);
        // Waits until the whole program is built, because GOTO, RESTORE and loops may refer to
        // lines further down.
        resolve();
        return std::move(form_);
    }

    // The statement that begins with each keyword, the keyword taken.
    using StatementRule = void (Compiler::*)();
    // Gives nullptr for a keyword that cannot begin a statement, such as THEN or TO.
    static StatementRule statementRule(Keyword keyword);

private:
    // ---- Tokens ---------------------------------------------------------------------------------

    const Token& peek() const { return tokens_[at_]; }
    // Does not step past the last token, which must be the End mark, so peek() stays within the
    // list however often this is called. The reference points into tokens_ and is good until the
    // list is replaced or split.
    const Token& take() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }
    bool atEnd() const { return peek().kind == TokenKind::End; }
    bool atName() const { return peek().kind == TokenKind::Name; }
    bool atSymbol(Symbol s) const { return peek().kind == TokenKind::Symbol && peek().symbol == s; }
    bool takeSymbol(Symbol s)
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
        if (!atName()) return false;
        const auto prefix = keywordPrefixOf(peek().text);
        if (!prefix || prefix->keyword != k) return false;
        // After the split the keyword stands alone at at_, so takeKeyword() can step over it with
        // one increment. This test therefore changes the token list when it succeeds, and a
        // reference got from peek() earlier must not be used afterwards.
        splitKeyword(tokens_, at_);
        return true;
    }
    // Leaves the tokens as they are, for places where a name may stand as well. In PRINT, a
    // variable whose name merely begins with TAB is not cut in two by this test.
    bool atExactKeyword(Keyword k) const { return peek().kind == TokenKind::Keyword && peek().keyword == k; }
    bool takeKeyword(Keyword k)
    {
        if (!atKeyword(k)) return false;
        ++at_;
        return true;
    }
    // The end of a statement: a colon, ELSE or the end of the line.
    bool atStatementEnd() const { return atEnd() || atSymbol(Symbol::Colon) || atExactKeyword(Else); }

    [[noreturn]] void fail(ErrorKind kind) const { throw ProgramError(kind, lineNumber_); }
    [[noreturn]] void expected(std::string_view what) const
    {
        throw ProgramError(ErrorKind::Syntax, lineNumber_, DetailKind::Expected, std::string(what));
    }
    [[noreturn]] void unexpected() const
    {
        // At the end of the line there is no token to show, so the error carries no detail.
        throw ProgramError(ErrorKind::Syntax, lineNumber_, atEnd() ? DetailKind::None : DetailKind::Unexpected,
                           describe(peek()));
    }
    static std::string describe(const Token& t)
    {
        switch (t.kind) {
        case TokenKind::Keyword: return std::string(spelling(t.keyword));
        // The quotes are put back, so that the message shows a string as a string and not as a
        // name.
        case TokenKind::String: return "\"" + t.text + "\"";
        default: return t.text;
        }
    }
    void expectSymbol(Symbol s)
    {
        if (!takeSymbol(s)) expected(spelling(s));
    }
    void expectKeyword(Keyword k)
    {
        if (!takeKeyword(k)) expected(spelling(k));
    }
    void expectName()
    {
        if (!atName()) expected("name");
    }
    // A statement's words that are left alone up to its end.
    void skipToStatementEnd()
    {
        while (!atStatementEnd()) take();
    }

    // ---- Code -----------------------------------------------------------------------------------

    std::int32_t here() const { return static_cast<std::int32_t>(form_.code.size()); }
    // Returns the index of the new instruction, for callers that fill in an operand later. The
    // index stays good: folding removes constant pushes at the very end, not the jumps waiting for
    // an address.
    std::size_t emit(Op op, std::int32_t a = 0, std::int32_t b = 0)
    {
        form_.code.push_back({op, a, b});
        return form_.code.size() - 1;
    }
    // Points a forward jump at the next instruction to be emitted, so it must be called exactly
    // when the code has reached the place to land on.
    void patch(std::size_t instr) { form_.code[instr].a = here(); }

    std::int32_t numberConstant(double value)
    {
        // Equal constants share an entry. The sign bit is compared as well because 0 == -0 holds,
        // and sharing those two would lose the sign of a negative zero.
        for (std::size_t i = 0; i < form_.numbers.size(); ++i)
            if (form_.numbers[i] == value && std::signbit(form_.numbers[i]) == std::signbit(value))
                return static_cast<std::int32_t>(i);
        form_.numbers.push_back(value);
        return static_cast<std::int32_t>(form_.numbers.size() - 1);
    }
    std::int32_t stringConstant(const std::string& value)
    {
        // Adds an entry each time, equal or not. Folding a concatenation leaves the two parts
        // behind in the table beside the joined string.
        form_.strings.push_back(value);
        return static_cast<std::int32_t>(form_.strings.size() - 1);
    }
    void pushNumber(double value) { emit(Op::PushNum, numberConstant(value)); }
    void pushString(const std::string& value) { emit(Op::PushStr, stringConstant(value)); }
    // A new line on the screen: an empty string printed with mode 0.
    void printNewLine()
    {
        pushString("");
        emit(Op::PrintStr, 0);
    }

    // The instruction `back` places before the last, when it is one of this statement's (or of this
    // function body's) and pushes a constant of the kind `op` pushes.
    const basic::Instr* recentPush(std::size_t back, Op op) const
    {
        // The length is tested first because the subtraction is unsigned and would wrap on short
        // code. With 7 instructions and back = 1 this looks at index 5, and refuses it if the
        // floor is 6: that instruction belongs to an earlier statement and must not be folded
        // away.
        const std::size_t n = form_.code.size();
        if (n < back + 1 || n - back - 1 < codeFloor_) return nullptr;
        const basic::Instr& instr = form_.code[n - back - 1];
        return instr.op == op ? &instr : nullptr;
    }
    double numberAt(const basic::Instr* push) const { return form_.numbers[static_cast<std::size_t>(push->a)]; }

    // Emits a binary numeric operation, folded into a constant when both sides are constants and the
    // result is an ordinary number (a fault is left for the run, where it names its line).
    void binary(Op op)
    {
        // The code of a value ends in a constant push only when that push is the whole value,
        // since other forms end in a load, a call or an operator. Two pushes at the end are thus
        // the two complete operands.
        const basic::Instr* left = recentPush(1, Op::PushNum);
        const basic::Instr* right = recentPush(0, Op::PushNum);
        if (left && right) {
            if (const std::optional<double> value = foldBinary(op, numberAt(left), numberAt(right))) {
                // Both operands have been read by now; after the resize the two pointers no longer
                // hold. 2 + 3 becomes one push of 5, whereas A + 2 + 3 stays as written, because
                // it groups as (A + 2) + 3 and an Add stands before the 3.
                form_.code.resize(form_.code.size() - 2);
                pushNumber(*value);
                return;
            }
        }
        emit(op);
    }
    void unary(Op op)
    {
        // One push takes the place of another, so the result is again a constant an outer
        // operation can fold.
        if (const basic::Instr* operand = recentPush(0, Op::PushNum)) {
            if (const std::optional<double> value = foldUnary(op, numberAt(operand))) {
                form_.code.pop_back();
                pushNumber(*value);
                return;
            }
        }
        emit(op);
    }
    void concatenate()
    {
        const basic::Instr* left = recentPush(1, Op::PushStr);
        const basic::Instr* right = recentPush(0, Op::PushStr);
        if (left && right) {
            // Joined into a string of its own before the code is cut and the table grows, as both
            // pointers and references would be lost then.
            const std::string joined =
                form_.strings[static_cast<std::size_t>(left->a)] + form_.strings[static_cast<std::size_t>(right->a)];
            // A longer result is not folded; the Concat instruction stays and the join is left to
            // the run.
            if (joined.size() <= kMaxStringLength) {
                form_.code.resize(form_.code.size() - 2);
                pushString(joined);
                return;
            }
        }
        emit(Op::Concat);
    }

    // ---- Names ----------------------------------------------------------------------------------

    // The type a name has: its sign, or the DEFSTR/DEFINT letters for a name without one.
    Type typeOf(const std::string& name) const
    {
        // The name must not be empty. A sign on the name goes before the letter types: after
        // DEFSTR A, A% is still a number.
        const char sign = name.back();
        if (sign == '$') return Type::Str;
        if (sign == '%' || sign == '!' || sign == '#') return Type::Num;
        return defaultType(name) == '$' ? Type::Str : Type::Num;
    }
    // The first character must be a capital letter, as it picks one of 26 entries. The names made
    // by temporary() begin with "~" and do not come this way.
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
    // Needs the canonical key, not the name as written: a plain name made integer by DEFINT shows
    // its "%" there alone.
    static bool isInteger(const std::string& key) { return key.back() == '%'; }

    std::int32_t variable(const std::string& key, Type type)
    {
        // Finds the variable or adds it on first sight, whether it is read or written. Numbers and
        // strings are counted apart, so A and A$ may both have index 0. The map and the name list
        // must grow together, because goBackTo() cuts both at the same index.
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
        // Unlike variables, number and string arrays share one list and one count, with a flag for
        // strings.
        form_.arrays.push_back({key, type == Type::Str});
        const auto index = static_cast<std::int32_t>(form_.arrays.size() - 1);
        arrays_.emplace(key, index);
        return index;
    }
    // A fresh variable for each call. Its "~" keeps it apart from the program's own names, which
    // begin with a letter.
    std::int32_t temporary(Type type) { return variable(std::string("~") + std::to_string(temporaries_++), type); }

    const FnParam* parameter(const std::string& key) const
    {
        // Outside a function body there are no parameters, and names mean the program's variables.
        if (!fnParams_) return nullptr;
        for (const FnParam& p : *fnParams_)
            if (p.name == key) return &p;
        return nullptr;
    }

    // ---- Expressions ----------------------------------------------------------------------------

    struct Nesting {
        // Held by the expression methods that can call themselves. Parentheses are not the one way
        // to go deep: a row of signs, of NOTs or of signed exponents recurses too, so each of
        // those takes a level as well. The 65th level is refused.
        explicit Nesting(Compiler& c) : c_(c)
        {
            if (++c_.nesting_ > kMaxNesting) c_.fail(ErrorKind::OutOfMemory);
        }
        ~Nesting() { --c_.nesting_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        Compiler& c_;
    };

    // Parses one full expression and returns the type of the one value its code leaves on the
    // stack. It emits no jumps, which is what lets loadAgain() and SWAP copy such code to another
    // address.
    Type expression()
    {
        Nesting guard(*this);
        return binaryLevel(0);
    }
    void expect(Type wanted, Type got) const
    {
        // There is no conversion between numbers and strings; a mixture is refused while
        // compiling.
        if (got != wanted) fail(ErrorKind::TypeMismatch);
    }
    void numericExpression() { expect(Type::Num, expression()); }
    void stringExpression() { expect(Type::Str, expression()); }

    // An expression of the operators of `level` and those that bind more tightly.
    Type binaryLevel(int level)
    {
        if (level == kComparisonLevel && takeKeyword(Not)) {
            Nesting guard(*this);
            // The operand is read at the same level, so NOT takes in a whole comparison but stops
            // at AND: NOT A = B AND C means (NOT (A = B)) AND C.
            expect(Type::Num, binaryLevel(level));
            unary(Op::Not);
            return Type::Num;
        }
        if (level == kSignLevel) return signedFactor();
        Type left = binaryLevel(level + 1);
        // The loop groups equal levels from the left. For 10 - 4 - 3 the first round combines 10
        // and 4 into 6, the second takes 3 from that and gives 3. Reading the right side at the
        // same level instead would give 10 - (4 - 3) = 9.
        while (const BinaryOperator* op = binaryOperatorAt(level)) {
            take();
            const Type right = binaryLevel(level + 1);
            // The right operand's code is already out, so the operator follows both of its
            // operands as a stack machine needs.
            left = combine(*op, left, right);
        }
        return left;
    }

    // Testing for a keyword may split a name such as "ANDB" in the token list; the caller's take()
    // then removes just the AND.
    const BinaryOperator* binaryOperatorAt(int level)
    {
        for (const BinaryOperator& op : kBinaryOperators) {
            if (op.level != level) continue;
            if (op.symbol ? atSymbol(*op.symbol) : atKeyword(*op.keyword)) return &op;
        }
        return nullptr;
    }

    Type combine(const BinaryOperator& op, Type left, Type right)
    {
        if (left != right) fail(ErrorKind::TypeMismatch);
        if (left == Type::Num) {
            binary(op.numbers);
            return Type::Num;
        }
        if (!op.strings) fail(ErrorKind::TypeMismatch);
        if (*op.strings == Op::Concat) {
            concatenate();
            return Type::Str;
        }
        // String comparisons are not folded, even between two constants. They leave a number, so
        // A$ = B$ can stand where a condition is wanted.
        emit(*op.strings);
        return Type::Num;
    }

    // A sign before a factor. Unary minus binds less tightly than "^": -2^2 is -4.
    Type signedFactor()
    {
        if (atSymbol(Symbol::Minus) || atSymbol(Symbol::Plus)) {
            const bool minus = take().symbol == Symbol::Minus;
            Nesting guard(*this);
            // The factor is read whole, powers included, before Neg is emitted. A plus emits
            // nothing but still demands a number, so +A$ is a type mismatch.
            expect(Type::Num, signedFactor());
            if (minus) unary(Op::Neg);
            return Type::Num;
        }
        return power();
    }

    Type power()
    {
        const Type left = primary();
        while (takeSymbol(Symbol::Power)) {
            // Checked only once a "^" is there; without one, a string passes through this level
            // untouched.
            expect(Type::Num, left);
            Nesting guard(*this);
            // An exponent may carry its own sign: 2^-1.
            if (atSymbol(Symbol::Minus) || atSymbol(Symbol::Plus)) {
                const bool minus = take().symbol == Symbol::Minus;
                // After a sign the rest of the chain belongs to the exponent: 2^-3^2 is
                // 2^(-(3^2)), that is 2^-9. Without a sign only one primary is read and the loop
                // groups from the left, so 2^3^2 is (2^3)^2 = 64.
                expect(Type::Num, power());
                if (minus) unary(Op::Neg);
            } else {
                expect(Type::Num, primary());
            }
            binary(Op::Pow);
        }
        return left;
    }

    Type primary()
    {
        switch (peek().kind) {
        case TokenKind::Number: pushNumber(take().number); return Type::Num;
        case TokenKind::String: pushString(take().text); return Type::Str;
        case TokenKind::Name: return nameValue();
        case TokenKind::Keyword: return function();
        case TokenKind::Symbol:
            if (takeSymbol(Symbol::LeftParen)) {
                // Parentheses emit no code of their own, so constants fold through them: (1 + 2) *
                // 3 can end as a single push of 9.
                const Type type = expression();
                expectSymbol(Symbol::RightParen);
                return type;
            }
            break;
        default: break;
        }
        // Where the statement simply stops, the error says what is missing; otherwise it shows the
        // token that is in the way.
        if (atEnd() || atSymbol(Symbol::Colon)) expected("expression");
        unexpected();
    }

    Type nameValue()
    {
        const std::string name = take().text;
        const std::string key = canonical(name);
        const Type type = typeOf(name);
        // A parenthesis makes it an array element, and this is tested before the parameters:
        // inside a body with parameter X, X(1) is still the program's array X.
        if (atSymbol(Symbol::LeftParen)) {
            const int count = subscripts();
            emit(type == Type::Num ? Op::LoadNumElem : Op::LoadStrElem, array(key, type), count);
            return type;
        }
        // A parameter hides the program variable of the same name, but just while its function's
        // body is built.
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
        expectSymbol(Symbol::LeftParen);
        int count = 0;
        // The subscripts stay on the stack in the order written, and the count tells the
        // instruction how many to take. At least one is needed, so empty parentheses are refused.
        do {
            numericExpression();
            ++count;
        } while (takeSymbol(Symbol::Comma));
        expectSymbol(Symbol::RightParen);
        return count;
    }

    // Arguments in parentheses, each of the given type.
    void arguments(std::initializer_list<Type> types)
    {
        expectSymbol(Symbol::LeftParen);
        bool first = true;
        for (const Type type : types) {
            if (!first) expectSymbol(Symbol::Comma);
            first = false;
            // Arguments are compiled in the order written, so the last one ends on top of the
            // stack.
            expect(type, expression());
        }
        expectSymbol(Symbol::RightParen);
    }

    Type function()
    {
        const Keyword k = peek().keyword;
        for (const SimpleFunction& f : kSimpleFunctions) {
            if (f.keyword != k) continue;
            take();
            arguments({f.argument});
            // unary() swaps a number for a number, so a function that takes or gives a string is
            // emitted plainly instead.
            if (f.result == Type::Num && f.argument == Type::Num) {
                unary(f.op);
            } else {
                emit(f.op);
            }
            return f.result;
        }
        take();
        switch (k) {
        case Csng:
        // Both only check that the argument is a number and pass its value on unchanged.
        case Cdbl: arguments({Type::Num}); return Type::Num;
        case Rnd:
            if (atSymbol(Symbol::LeftParen)) {
                arguments({Type::Num});
            } else {
                // RND written alone is the same as RND(1), so the instruction finds an argument on
                // the stack in either case.
                pushNumber(1);
            }
            emit(Op::Rnd);
            return Type::Num;
        case Timer: emit(Op::Timer); return Type::Num;
        case InkeyS: emit(Op::InkeyS); return Type::Str;
        case TimeS: emit(Op::TimeS); return Type::Str;
        case LeftS: arguments({Type::Str, Type::Num}); emit(Op::LeftS); return Type::Str;
        case RightS: arguments({Type::Str, Type::Num}); emit(Op::RightS); return Type::Str;
        case MidS: return midFunction();
        case Instr: return instrFunction();
        case StringS: return stringFunction();
        case Fn: return functionCall();
        default: break;
        }
        // Steps back onto the keyword taken above, so that the error shows it and not the token
        // after it.
        --at_;
        unexpected();
    }

    // MID$(s, start[, count]): the instruction's operand counts the arguments.
    Type midFunction()
    {
        expectSymbol(Symbol::LeftParen);
        stringExpression();
        expectSymbol(Symbol::Comma);
        numericExpression();
        const bool count = takeSymbol(Symbol::Comma);
        if (count) numericExpression();
        expectSymbol(Symbol::RightParen);
        emit(Op::MidS, count ? 3 : 2);
        return Type::Str;
    }

    // INSTR([start,] s, part).
    Type instrFunction()
    {
        expectSymbol(Symbol::LeftParen);
        int count = 2;
        // The type of the first argument decides the form: a number means a start position and
        // three arguments, a string means it is already the text to search.
        if (expression() == Type::Num) {
            count = 3;
            expectSymbol(Symbol::Comma);
            stringExpression();
        }
        expectSymbol(Symbol::Comma);
        stringExpression();
        expectSymbol(Symbol::RightParen);
        emit(Op::Instr, count);
        return Type::Num;
    }

    // STRING$(n, code) or STRING$(n, s$).
    Type stringFunction()
    {
        expectSymbol(Symbol::LeftParen);
        numericExpression();
        expectSymbol(Symbol::Comma);
        const Type fill = expression();
        expectSymbol(Symbol::RightParen);
        emit(fill == Type::Num ? Op::StringNum : Op::StringStr);
        return Type::Str;
    }

    Type functionCall()
    {
        if (!atName()) expected("FN");
        const std::string key = canonical(take().text);
        const auto found = functions_.find(key);
        if (found == functions_.end()) fail(ErrorKind::UndefinedFunction);
        const int index = found->second;
        // This reference stays good while the arguments are compiled, because functions are
        // declared between expressions and not within them. A function without parameters is
        // called without parentheses.
        const std::vector<Type>& types = functionParams_[static_cast<std::size_t>(index)];
        if (!types.empty()) {
            expectSymbol(Symbol::LeftParen);
            for (std::size_t i = 0; i < types.size(); ++i) {
                if (i) expectSymbol(Symbol::Comma);
                expect(types[i], expression());
            }
            expectSymbol(Symbol::RightParen);
        }
        emit(Op::CallFn, index);
        // The type comes from the declaration, not from the body, which may not have been compiled
        // yet.
        return form_.functions[static_cast<std::size_t>(index)].isString ? Type::Str : Type::Num;
    }

    // ---- Lines and statements -------------------------------------------------------------------

    void compileLine(const NumberedLine& line)
    {
        lineNumber_ = line.number;
        tokens_ = scanLine(line.text);
        at_ = 0;
        statements();
        // statements() also stops at an ELSE. One that no IF has claimed is still here and is
        // refused.
        if (!atEnd()) unexpected();
    }

    // Statements separated by colons, up to the end of the line or an ELSE.
    void statements()
    {
        for (;;) {
            while (takeSymbol(Symbol::Colon)) {
            }
            // An ELSE is left for the ifStatement() that called this through branch(). Being
            // tested after the colons too, it may follow one: IF A THEN PRINT 1: ELSE PRINT 2.
            if (atEnd() || atExactKeyword(Else)) return;
            statementOrSplit();
            if (atEnd() || atExactKeyword(Else)) return;
            if (!takeSymbol(Symbol::Colon)) unexpected();
        }
    }

    // What the compiler has built so far, to go back to when a reading of a statement fails.
    struct Checkpoint {
        // Sizes are enough, since these lists only grow at the end. Loop sites, ON tables and
        // functions are missing on purpose: the one reading that is tried, an assignment, adds
        // nothing to them.
        std::size_t code, fixups, marks, data, numbers, strings, numVariables, strVariables, arrays;
    };
    Checkpoint checkpoint() const
    {
        return {form_.code.size(),         lineFixups_.size(),        loopMarks_.size(),
                form_.data.size(),         form_.numbers.size(),      form_.strings.size(),
                form_.numVariables.size(), form_.strVariables.size(), form_.arrays.size()};
    }
    // The checkpoint must come from earlier in the same build, so that each resize here shortens
    // its list.
    void goBackTo(const Checkpoint& c)
    {
        form_.code.resize(c.code);
        lineFixups_.resize(c.fixups);
        loopMarks_.resize(c.marks);
        form_.data.resize(c.data);
        form_.numbers.resize(c.numbers);
        form_.strings.resize(c.strings);
        forget(form_.numVariables, numVariables_, c.numVariables);
        forget(form_.strVariables, strVariables_, c.strVariables);
        forget(form_.arrays, arrays_, c.arrays);
    }
    template <typename Entry>
    static void forget(std::vector<Entry>& entries, std::map<std::string, std::int32_t>& indexes, std::size_t size)
    {
        entries.resize(size);
        // The map has to lose the same entries as the list, or a later lookup would return an
        // index past its end. With size 3, indexes 0 to 2 stay and those from 3 up go.
        std::erase_if(indexes, [size](const auto& entry) { return static_cast<std::size_t>(entry.second) >= size; });
    }

    // The tokens from here read "name =" or "name(...) =", the start of an assignment.
    bool atAssignment() const
    {
        std::size_t i = at_ + 1;
        if (tokens_[i].kind == TokenKind::Symbol && tokens_[i].symbol == Symbol::LeftParen) {
            // Walks to the parenthesis that closes the first one. In A(B(1)) = 2 the depth goes 1,
            // 2, 1, 0, and the token after the last one is tested for "=". If the parentheses
            // never close, it is not an assignment. Nothing is compiled or split here.
            for (int depth = 0; tokens_[i].kind != TokenKind::End; ++i) {
                if (tokens_[i].kind != TokenKind::Symbol) continue;
                if (tokens_[i].symbol == Symbol::LeftParen) ++depth;
                if (tokens_[i].symbol == Symbol::RightParen && --depth == 0) break;
            }
            if (tokens_[i].kind == TokenKind::End) return false;
            ++i;
        }
        return tokens_[i].kind == TokenKind::Symbol && tokens_[i].symbol == Symbol::Equal;
    }

    // A statement; one that begins with a keyword written together with what follows ("PRINTA",
    // "FORI=1TO9", "GOTO100") is read so unless it reads as a whole assignment ("FORM=1").
    void statementOrSplit()
    {
        // From here on constants of earlier statements are out of reach for folding. This runs for
        // the statements inside an IF branch too, so a place where a jump lands is not folded
        // across.
        codeFloor_ = form_.code.size();
        if (!atName() || !keywordPrefixOf(peek().text)) {
            statement();
            return;
        }
        if (atAssignment()) {
            // A copy of the whole list, as the trial may split tokens in place. "FORI=1TO9" shows
            // the need: it looks like an assignment to FORI and reads FORI=1, but then TO9 is left
            // over, so tokens and code go back and the line is read again as FOR I=1 TO 9.
            const std::vector<Token> tokens = tokens_;
            const std::size_t at = at_;
            const Checkpoint start = checkpoint();
            try {
                assignment();
                // Accepted only if the assignment uses up the statement. Its code is then kept and
                // the checkpoint is simply dropped.
                if (atStatementEnd()) return;
            } catch (const ProgramError&) {
                // Not an assignment after all: read as the keyword's statement below.
            }
            tokens_ = tokens;
            at_ = at;
            goBackTo(start);
        }
        splitKeyword(tokens_, at_);
        statement();
    }

    void statement();

    // A variable or array element to be written: its subscripts are pushed now.
    struct Target {
        Type type;
        bool element;
        // An index into form_.arrays for an element, otherwise into the number or string variables
        // by type.
        std::int32_t index;
        int subscripts;
        bool integer;
    };

    // Makes the variable or array known if it is new. For an element the subscript code is emitted
    // here, so a value compiled afterwards lies above the subscripts on the stack, as the store
    // instructions expect.
    Target target()
    {
        expectName();
        const std::string name = take().text;
        const std::string key = canonical(name);
        const Type type = typeOf(name);
        if (atSymbol(Symbol::LeftParen)) {
            const int count = subscripts();
            return {type, true, array(key, type), count, isInteger(key)};
        }
        return {type, false, variable(key, type), 0, isInteger(key)};
    }
    // A plain numeric variable: FOR and NEXT.
    Target loopVariable()
    {
        const Target t = target();
        // target() accepts elements and strings, so they are turned away here. Nothing needs
        // undoing, since the error ends the build.
        if (t.type != Type::Num || t.element) expected("name");
        return t;
    }

    void store(const Target& t)
    {
        // The conversion comes right before the store, so assignments, INPUT, READ, FOR and SWAP
        // all put a CINT result into an integer variable.
        if (t.type == Type::Num && t.integer) emit(Op::Cint);
        if (t.element) {
            emit(t.type == Type::Num ? Op::StoreNumElem : Op::StoreStrElem, t.index, t.subscripts);
        } else {
            emit(t.type == Type::Num ? Op::StoreNum : Op::StoreStr, t.index);
        }
    }

    // The target's value: the code in [subscriptsFrom, here) that pushed its subscripts runs once more.
    void loadAgain(const Target& t, std::size_t subscriptsFrom)
    {
        if (t.element) {
            const std::size_t subscriptsTo = form_.code.size();
            for (std::size_t i = subscriptsFrom; i < subscriptsTo; ++i) form_.code.push_back(form_.code[i]);
            emit(t.type == Type::Num ? Op::LoadNumElem : Op::LoadStrElem, t.index, t.subscripts);
        } else {
            emit(t.type == Type::Num ? Op::LoadNum : Op::LoadStr, t.index);
        }
    }

    void assignment()
    {
        const Target t = target();
        expectSymbol(Symbol::Equal);
        // The target's subscripts are already on the stack here; the value lands on top of them,
        // and store() takes both.
        expect(t.type, expression());
        store(t);
    }

    void letStatement()
    {
        expectName();
        assignment();
    }

    void printStatement()
    {
        // The forms PRINT USING and PRINT # are refused.
        if (atExactKeyword(Using) || atSymbol(Symbol::Hash)) unexpected();
        bool lineOpen = true;  // the last thing printed wants a new line after it
        while (!atStatementEnd()) {
            if (takeSymbol(Symbol::Semicolon)) {
                lineOpen = false;
                continue;
            }
            if (takeSymbol(Symbol::Comma)) {
                // A comma with no item before it still has to act, so it is printed as an empty
                // string with the comma's mode.
                pushString("");
                emit(Op::PrintStr, 2);
                lineOpen = false;
                continue;
            }
            if (atExactKeyword(Tab) || atExactKeyword(Spc)) {
                const bool tab = take().keyword == Tab;
                expectSymbol(Symbol::LeftParen);
                numericExpression();
                expectSymbol(Symbol::RightParen);
                emit(tab ? Op::PrintTab : Op::PrintSpc);
                if (!takeSymbol(Symbol::Semicolon) && atStatementEnd()) {
                    printNewLine();
                    lineOpen = false;
                }
                continue;
            }
            const Type type = expression();
            // Mode 0 ends the line after the item, 1 goes on right behind it, 2 stands for a
            // comma. Mode 1 also serves items written side by side without a mark, as in PRINT
            // "N="N. PRINT A; B gives A mode 1 and B mode 0.
            int mode = 1;
            if (takeSymbol(Symbol::Comma)) {
                mode = 2;
            } else if (takeSymbol(Symbol::Semicolon)) {
                mode = 1;
            } else if (atStatementEnd()) {
                mode = 0;
            }
            emit(type == Type::Num ? Op::PrintNum : Op::PrintStr, mode);
            lineOpen = false;
            // The new line was part of mode 0, so the one after the loop must not be added.
            if (mode == 0) return;
        }
        if (lineOpen) printNewLine();
    }

    // INPUT's own prompt: `"text";` asks with a question mark, `"text",` without.
    void inputPrompt(bool lineInput)
    {
        takeSymbol(Symbol::Semicolon);
        std::string prompt;
        // INPUT shows the question mark unless a comma follows the text. LINE INPUT starts with
        // none, and no mark after its text brings one. The semicolon accepted just before the text
        // changes nothing.
        bool question = !lineInput;
        if (peek().kind == TokenKind::String) {
            prompt = take().text;
            if (takeSymbol(Symbol::Comma)) {
                question = false;
            } else if (!takeSymbol(Symbol::Semicolon)) {
                expected(";");
            }
        }
        emit(Op::InputPrompt, stringConstant(prompt), question ? 1 : 0);
    }

    void inputStatement()
    {
        if (takeSymbol(Symbol::Hash)) {
            fileNumber();
            expectSymbol(Symbol::Comma);
            do {
                const Target t = target();
                // Reading from the file needs neither a prompt nor the variable's present value,
                // so the value read goes straight to the store.
                emit(t.type == Type::Num ? Op::FileInputNum : Op::FileInputStr);
                store(t);
            } while (takeSymbol(Symbol::Comma));
            return;
        }
        inputPrompt(false);
        do {
            // Remembers where the subscript code begins, so that loadAgain() can repeat it. The
            // variable's present value is then on the stack when InputNum or InputStr runs.
            const std::size_t from = form_.code.size();
            const Target t = target();
            loadAgain(t, from);
            emit(t.type == Type::Num ? Op::InputNum : Op::InputStr);
            store(t);
        } while (takeSymbol(Symbol::Comma));
    }

    void lineStatement()
    {
        expectKeyword(Input);
        if (takeSymbol(Symbol::Hash)) {
            fileNumber();
            expectSymbol(Symbol::Comma);
            const Target t = target();
            expect(Type::Str, t.type);
            emit(Op::FileLineInput);
            store(t);
            return;
        }
        inputPrompt(true);
        const std::size_t from = form_.code.size();
        const Target t = target();
        // LINE INPUT takes a string variable only, and just one: there is no loop over commas
        // here.
        expect(Type::Str, t.type);
        loadAgain(t, from);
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
        // The file name stays on the stack for OpenData. FOR INPUT is the one mode accepted, and
        // the "#" before the number is optional.
        stringExpression();
        expectKeyword(For);
        expectKeyword(Input);
        expectKeyword(As);
        takeSymbol(Symbol::Hash);
        fileNumber();
        emit(Op::OpenData);
    }

    void closeStatement()
    {
        skipToStatementEnd();
        emit(Op::CloseData);
    }

    // A number past the highest line cannot name one (and would not fit the operand).
    int lineNumberOperand()
    {
        // The range is tested on the double, before the cast, because converting a double too
        // large for int is undefined in C++. The test is written with "not" so that a NaN fails it
        // as well.
        if (peek().kind != TokenKind::Number || !(peek().number <= kHighestLineNumber)) expected("line number");
        return static_cast<int>(take().number);
    }

    // A jump to a line: `a` is its address once known, `b` the line as written.
    void jumpToLine(Op op)
    {
        const int line = lineNumberOperand();
        // The target stays -1 until resolve() has the address of every line.
        lineFixups_.push_back({LineFixup::Place::Code, emit(op, -1, line), line});
    }
    void gotoStatement() { jumpToLine(Op::Jump); }
    void gosubStatement() { jumpToLine(Op::Gosub); }

    // RETURN n: back from the subroutine, then on to line n.
    void returnStatement()
    {
        if (peek().kind != TokenKind::Number) {
            emit(Op::Return, 0);
            return;
        }
        emit(Op::Return, 1);
        jumpToLine(Op::Jump);
    }

    // The branch of THEN or ELSE: a line number or statements.
    void branch()
    {
        if (peek().kind == TokenKind::Number) {
            // A bare number after THEN or ELSE is a GOTO: THEN 50 is the same as THEN GOTO 50.
            jumpToLine(Op::Jump);
        } else {
            statements();
        }
    }

    void ifStatement()
    {
        numericExpression();
        // Where to go when the condition is false is not known until the THEN branch is built;
        // patch() fills it in below.
        const std::size_t skip = emit(Op::JumpIfFalse);
        if (takeKeyword(Goto)) {
            jumpToLine(Op::Jump);
        } else {
            expectKeyword(Then);
            branch();
        }
        // An ELSE goes to the nearest IF. The inner ifStatement() is still running when the first
        // ELSE turns up, so in IF A THEN IF B THEN 10 ELSE 20 it belongs to B.
        if (takeKeyword(Else)) {
            // Carries the THEN branch past the ELSE branch, and must be emitted before skip is
            // patched. With the test at 1, THEN at 2 and this jump at 3, a false condition goes to
            // 4, where ELSE begins, and the jump goes to 5. kNoLine says that no line was written
            // for it.
            const std::size_t over = emit(Op::Jump, 0, kNoLine);
            patch(skip);
            branch();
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
            // Kept the same length as the list of lines. The addresses are filled in by resolve()
            // directly, not through lineFixups_, because they lie in the table and not in an
            // instruction.
            table.targets.push_back(-1);
        } while (takeSymbol(Symbol::Comma));
        form_.onTables.push_back(std::move(table));
        emit(gosub ? Op::OnGosub : Op::OnGoto, static_cast<std::int32_t>(form_.onTables.size() - 1));
    }

    void forStatement()
    {
        const Target variable = loopVariable();
        expectSymbol(Symbol::Equal);
        numericExpression();
        store(variable);
        expectKeyword(To);
        numericExpression();
        if (takeKeyword(Step)) {
            numericExpression();
        } else {
            // A step is pushed even when none is written, so the For instruction finds a limit and
            // a step on the stack either way.
            pushNumber(1);
        }
        // The -1 stays unless matchLoops() finds a NEXT for this loop.
        form_.fors.push_back({variable.index, -1});
        const auto site = static_cast<std::int32_t>(form_.fors.size() - 1);
        emit(Op::For, site);
        loopMarks_.push_back({LoopMark::For, site, 1, here()});
    }

    void nextStatement()
    {
        NextSite site;
        if (!atStatementEnd()) {
            do {
                site.variables.push_back(loopVariable().index);
            } while (takeSymbol(Symbol::Comma));
        }
        const int closes = std::max<int>(1, static_cast<int>(site.variables.size()));
        form_.nexts.push_back(std::move(site));
        emit(Op::Next, static_cast<std::int32_t>(form_.nexts.size() - 1));
        loopMarks_.push_back({LoopMark::Next, 0, closes, here()});
    }

    void whileStatement()
    {
        // The address of the condition, not of the While instruction, so that each round works the
        // condition out afresh.
        const std::int32_t top = here();
        numericExpression();
        form_.wendAfter.push_back(-1);
        const auto site = static_cast<std::int32_t>(form_.wendAfter.size() - 1);
        emit(Op::While, site, top);
        loopMarks_.push_back({LoopMark::While, site, 1, here()});
    }

    void wendStatement()
    {
        emit(Op::Wend);
        loopMarks_.push_back({LoopMark::Wend, 0, 1, here()});
    }

    // DIM and ERASE: arrays by name, separated by commas.
    void dimStatement()
    {
        do {
            expectName();
            const std::string name = take().text;
            const Type type = typeOf(name);
            // The bounds are left on the stack and this count tells the instruction how many there
            // are. DIM A without parentheses is refused.
            const int count = subscripts();
            emit(type == Type::Num ? Op::DimNum : Op::DimStr, array(canonical(name), type), count);
        } while (takeSymbol(Symbol::Comma));
    }

    void eraseStatement()
    {
        do {
            expectName();
            const std::string name = take().text;
            const Type type = typeOf(name);
            emit(type == Type::Num ? Op::EraseNum : Op::EraseStr, array(canonical(name), type));
        } while (takeSymbol(Symbol::Comma));
    }

    void dataStatement()
    {
        // The scanner hands over the text after DATA as one token. DATA emits no code: its items
        // are collected while compiling, in the order of the program text, whether or not the run
        // passes the statement.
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
            // Each variable is stored before the next target's subscripts are worked out, so READ
            // N, A(N) uses the N just read.
            store(t);
        } while (takeSymbol(Symbol::Comma));
    }

    // RESTORE [n]: `a` is the first DATA item of line n once known, `b` the line.
    void restoreStatement()
    {
        if (peek().kind != TokenKind::Number) {
            // Without a line the reading starts again at item 0, the first of the program.
            emit(Op::Restore, 0, kNoLine);
            return;
        }
        const int line = lineNumberOperand();
        lineFixups_.push_back({LineFixup::Place::Data, emit(Op::Restore, 0, line), line});
    }

    // DEFINT, DEFSTR, DEFSNG and DEFDBL: letters and ranges of letters ("A-C").
    void letterTypes(char type)
    {
        const auto letter = [this] {
            if (!atName() || peek().text.size() != 1) expected("letter");
            return take().text[0];
        };
        do {
            const char first = letter();
            const char last = takeSymbol(Symbol::Minus) ? letter() : first;
            // Both ends are included: A-C sets A, B and C, while C-A sets nothing. The change
            // happens while compiling and holds for the text that follows, not for what runs
            // later.
            for (char c = first; c <= last; ++c) letterTypes_[static_cast<std::size_t>(c - 'A')] = type;
        } while (takeSymbol(Symbol::Comma));
    }
    void defintStatement() { letterTypes('%'); }
    void defstrStatement() { letterTypes('$'); }
    // Serves DEFDBL as well. Both return the letters to plain numbers, so such names get no sign
    // added to their key.
    void defsngStatement() { letterTypes('N'); }

    // Goes straight to the End token, so colons and keywords in the remark are not read as
    // statements.
    void remStatement() { at_ = tokens_.size() - 1; }
    void endStatement() { emit(Op::End); }
    void stopStatement() { emit(Op::Stop); }
    void clsStatement() { emit(Op::Cls); }
    void beepStatement() { emit(Op::Beep); }

    // RANDOMIZE and RANDOMIZE TIMER seed from the clock, RANDOMIZE n with n.
    void randomizeStatement()
    {
        if (atStatementEnd() || atExactKeyword(Timer)) {
            if (!atStatementEnd()) take();
            emit(Op::Randomize);
            return;
        }
        numericExpression();
        emit(Op::Seed);
    }

    // Statements of numeric arguments that are one instruction.
    void numericArguments(int count, Op op)
    {
        for (int i = 0; i < count; ++i) {
            if (i) expectSymbol(Symbol::Comma);
            numericExpression();
        }
        emit(op);
    }
    void clickStatement() { numericArguments(1, Op::Click); }
    void sleepStatement() { numericArguments(1, Op::Sleep); }
    void pokeStatement() { numericArguments(2, Op::Poke); }

    // SOUND tone[, tone...], set, ms; or SOUND hz, ticks.
    void soundStatement()
    {
        int count = 0;
        do {
            numericExpression();
            ++count;
        } while (takeSymbol(Symbol::Comma));
        // One value fits neither form, so the error asks for the comma that should follow it.
        if (count == 1) expected(",");
        if (count == 2) {
            emit(Op::SoundTicks);
        } else {
            // The last two values are the set and the length, the rest are tones: SOUND 440, 660,
            // 1, 200 has four values and the operand is 2.
            emit(Op::Sound, count - 2);
        }
    }

    void swapStatement()
    {
        // Compiles a target and cuts its subscript code out again, so that it can be placed
        // wherever the exchange needs it. The code is copied before the resize throws it away.
        const auto targetCode = [this](Target& t) {
            const std::size_t from = form_.code.size();
            t = target();
            std::vector<basic::Instr> code(form_.code.begin() + static_cast<std::ptrdiff_t>(from), form_.code.end());
            form_.code.resize(from);
            return code;
        };
        Target a{};
        Target b{};
        const std::vector<basic::Instr> firstSubscripts = targetCode(a);
        expectSymbol(Symbol::Comma);
        const std::vector<basic::Instr> secondSubscripts = targetCode(b);
        // Number kinds may differ: in a SWAP of A% and B the value going into A% is converted by
        // store().
        if (a.type != b.type) fail(ErrorKind::TypeMismatch);
        const std::int32_t temp = temporary(a.type);
        const auto append = [this](const std::vector<basic::Instr>& code) {
            form_.code.insert(form_.code.end(), code.begin(), code.end());
        };
        // temp = a; a = b; b = temp
        append(firstSubscripts);
        // The subscripts were appended just before, so the start given is the end of the code and
        // nothing is copied a second time.
        loadAgain(a, form_.code.size());
        store({a.type, false, temp, 0, false});
        // Subscripts for the store of a go down first, then those for the load of b. The load uses
        // up its own, leaving b's value on top of a's subscripts. For SWAP A(1), B the middle part
        // is: push 1, load B, store into A's element.
        append(firstSubscripts);
        append(secondSubscripts);
        loadAgain(b, form_.code.size());
        store(a);
        append(secondSubscripts);
        emit(a.type == Type::Num ? Op::LoadNum : Op::LoadStr, temp);
        store(b);
    }

    void optionStatement()
    {
        expectKeyword(Base);
        if (peek().kind != TokenKind::Number || (peek().number != 0 && peek().number != 1)) expected("0");
        // Recorded in the form and not as an instruction, so it holds for the whole program
        // wherever it stands; the last OPTION BASE in the text counts.
        form_.optionBase = static_cast<int>(take().number);
    }

    void clearStatement()
    {
        skipToStatementEnd();
        emit(Op::ClearAll);
    }

    // The look of a screen nobody sees (WIDTH, COLOR, KEY, LOCATE, SCREEN): accepted and left alone.
    void screenLookStatement() { skipToStatementEnd(); }

    // ---- DEF FN ---------------------------------------------------------------------------------

    // Every DEF FN is known before the first line is built, so a call may come before its DEF.
    void declareFunctions(const std::vector<NumberedLine>& lines)
    {
        const auto isSymbol = [](const Token& t, Symbol s) { return t.kind == TokenKind::Symbol && t.symbol == s; };
        for (const NumberedLine& line : lines) {
            lineNumber_ = line.number;
            std::vector<Token> tokens = scanLine(line.text);
            // Three tokens must be left for DEF, FN and a name. The name cannot be the last token,
            // as End follows it, so looking at i + 3 below stays within the list.
            for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
                if (tokens[i].kind != TokenKind::Keyword || tokens[i].keyword != Def) continue;
                if (tokens[i + 1].kind != TokenKind::Keyword || tokens[i + 1].keyword != Fn) continue;
                if (tokens[i + 2].kind != TokenKind::Name) continue;
                const std::string name = tokens[i + 2].text;
                const std::string key = canonical(name);
                // The first DEF in the text settles the parameter types; defStatement() holds
                // later ones to them.
                if (functions_.count(key)) continue;
                std::vector<Type> types;
                std::size_t j = i + 3;
                if (isSymbol(tokens[j], Symbol::LeftParen)) {
                    // Steps over name and comma in pairs: for (X, S$) it notes X, sees the comma,
                    // notes S$ and stops at the parenthesis. A faulty heading raises no error
                    // here, since defStatement() reads it again and reports it.
                    for (++j; j + 1 < tokens.size() && tokens[j].kind == TokenKind::Name; j += 2) {
                        types.push_back(typeOf(tokens[j].text));
                        if (!isSymbol(tokens[j + 1], Symbol::Comma)) break;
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
        // The same index must serve functions_, form_.functions and functionParams_, so the two
        // lists grow here and nowhere else.
        functions_.emplace(key, static_cast<int>(form_.functions.size()));
        form_.functions.push_back(info);
        functionParams_.push_back(types);
    }

    // While a function's body is built its parameters are names, and constants fold only within it.
    class FunctionBody {
    public:
        // Keeps a pointer to the caller's parameter list, which must therefore outlive this
        // object.
        FunctionBody(Compiler& c, const std::vector<FnParam>& params) : c_(c), floor_(c.codeFloor_)
        {
            c_.fnParams_ = &params;
            c_.codeFloor_ = c_.form_.code.size();
        }
        ~FunctionBody()
        {
            // Runs also when the body fails to compile, so neither the parameters nor the raised
            // floor outlast it.
            c_.fnParams_ = nullptr;
            c_.codeFloor_ = floor_;
        }
        FunctionBody(const FunctionBody&) = delete;
        FunctionBody& operator=(const FunctionBody&) = delete;

    private:
        Compiler& c_;
        std::size_t floor_;
    };

    void defStatement()
    {
        if (!takeKeyword(Fn)) expected("FN");
        expectName();
        const std::string name = take().text;
        const std::string key = canonical(name);
        std::vector<FnParam> params;
        int counts[2] = {0, 0};
        if (takeSymbol(Symbol::LeftParen)) {
            do {
                expectName();
                const std::string param = take().text;
                const Type type = typeOf(param);
                // The counter for the parameter's own type is used and then raised, giving numbers
                // and strings separate indexes from 0.
                params.push_back({canonical(param), type, counts[type == Type::Num ? 0 : 1]++});
            } while (takeSymbol(Symbol::Comma));
            expectSymbol(Symbol::RightParen);
        }
        // The first pass read names while each letter still meant a number, so a letter type set
        // since then gives another key. After DEFSTR A, the function noted as "A" is looked up as
        // "A$", not found, and declared here.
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
        expectSymbol(Symbol::Equal);
        // SetFn names the body, which the run steps over.
        const std::size_t set = emit(Op::SetFn, index);
        // For DEF FNA(X) = X + 1 at address 10: SetFn is at 10, this jump at 11, the body from 12
        // (load X, push 1, Add) and ReturnNum at 15. The jump goes to 16 and SetFn's second
        // operand is 12, which can be set only once the jump is out.
        const std::size_t over = emit(Op::Jump, 0, kNoLine);
        form_.code[set].b = here();
        Type type;
        {
            const FunctionBody body(*this, params);
            type = expression();
        }
        // The name's type was promised to every call, so a body of the other type is refused.
        if ((type == Type::Str) != form_.functions[static_cast<std::size_t>(index)].isString)
            fail(ErrorKind::TypeMismatch);
        emit(type == Type::Num ? Op::ReturnNum : Op::ReturnStr);
        patch(over);
    }

    // ---- After the last line --------------------------------------------------------------------

    // The place of line `line` among the program's lines, if it exists.
    std::optional<std::size_t> lineIndex(int line) const
    {
        // Depends on the line numbers being in ascending order. A number that falls between two
        // lines finds the next higher one and fails the comparison.
        const auto found = std::lower_bound(form_.lineNumbers.begin(), form_.lineNumbers.end(), line);
        if (found == form_.lineNumbers.end() || *found != line) return std::nullopt;
        return static_cast<std::size_t>(found - form_.lineNumbers.begin());
    }
    std::int32_t lineAddress(int line) const
    {
        const auto index = lineIndex(line);
        return index ? form_.lineStarts[*index] : -1;
    }

    void resolve()
    {
        for (const LineFixup& f : lineFixups_) {
            const auto index = lineIndex(f.line);
            const auto& places = f.place == LineFixup::Place::Code ? form_.lineStarts : form_.lineFirstData;
            // A line that does not exist leaves -1 and the program still builds; the instruction's
            // other operand keeps the number as written.
            form_.code[f.instr].a = index ? places[*index] : -1;
        }
        for (OnTable& table : form_.onTables)
            for (std::size_t i = 0; i < table.lines.size(); ++i) table.targets[i] = lineAddress(table.lines[i]);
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
                    // Below zero means that more loops were closed than opened since, so this one
                    // is closed too. A loop that never gets there keeps its -1.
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
    // Constant folding looks no further back than this (the start of a statement or function body).
    std::size_t codeFloor_ = 0;
    // Canonical key to index in the matching list of form_.
    std::map<std::string, std::int32_t> numVariables_, strVariables_, arrays_;
    std::map<std::string, int> functions_;
    std::vector<std::vector<Type>> functionParams_;
    // Borrowed from defStatement() while a body is built, otherwise null.
    const std::vector<FnParam>* fnParams_ = nullptr;
    std::vector<LineFixup> lineFixups_;
    std::vector<LoopMark> loopMarks_;
    // Per letter: 'N' number, '$' string, '%' integer, for names without a type sign.
    std::array<char, 26> letterTypes_ = [] {
        std::array<char, 26> types{};
        types.fill('N');
        return types;
    }();
};

// The one place that ties a keyword to its method. The methods are entered with their keyword
// already taken, so none of them should expect it again.
Compiler::StatementRule Compiler::statementRule(Keyword keyword)
{
    switch (keyword) {
    case Print: return &Compiler::printStatement;
    case Input: return &Compiler::inputStatement;
    case Line: return &Compiler::lineStatement;
    case Let: return &Compiler::letStatement;
    case If: return &Compiler::ifStatement;
    case Goto: return &Compiler::gotoStatement;
    case Gosub: return &Compiler::gosubStatement;
    case Return: return &Compiler::returnStatement;
    case On: return &Compiler::onStatement;
    case For: return &Compiler::forStatement;
    case Next: return &Compiler::nextStatement;
    case While: return &Compiler::whileStatement;
    case Wend: return &Compiler::wendStatement;
    case Dim: return &Compiler::dimStatement;
    case Erase: return &Compiler::eraseStatement;
    case Data: return &Compiler::dataStatement;
    case Read: return &Compiler::readStatement;
    case Restore: return &Compiler::restoreStatement;
    case Def: return &Compiler::defStatement;
    case Defint: return &Compiler::defintStatement;
    case Defstr: return &Compiler::defstrStatement;
    case Defsng:
    case Defdbl: return &Compiler::defsngStatement;
    case Rem: return &Compiler::remStatement;
    case End: return &Compiler::endStatement;
    case Stop: return &Compiler::stopStatement;
    case Randomize: return &Compiler::randomizeStatement;
    case Cls: return &Compiler::clsStatement;
    case Beep: return &Compiler::beepStatement;
    case Click: return &Compiler::clickStatement;
    case Sound: return &Compiler::soundStatement;
    case Sleep: return &Compiler::sleepStatement;
    case Poke: return &Compiler::pokeStatement;
    case Swap: return &Compiler::swapStatement;
    case Open: return &Compiler::openStatement;
    case Close: return &Compiler::closeStatement;
    case Option: return &Compiler::optionStatement;
    case Clear: return &Compiler::clearStatement;
    case Width:
    case Color:
    case Key:
    case Locate:
    case Screen: return &Compiler::screenLookStatement;
    default: return nullptr;
    }
}

void Compiler::statement()
{
    if (atName()) {
        assignment();
        return;
    }
    if (takeSymbol(Symbol::Question)) {
        printStatement();
        return;
    }
    // Looked up before the keyword is taken, so that a keyword without a rule is still the current
    // token and the error can show it.
    const StatementRule rule = peek().kind == TokenKind::Keyword ? statementRule(peek().keyword) : nullptr;
    if (!rule) unexpected();
    take();
    (this->*rule)();
}

}  // namespace

// Each call gets a Compiler of its own, so nothing carries over between programs. A program that
// cannot be built leaves as a ProgramError and no form is returned.
ProgramForm compileProgram(const std::vector<NumberedLine>& lines)
{
    return Compiler().compile(lines);
}

}  // namespace tarvika::basic
