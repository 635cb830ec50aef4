#include "basic/basic_vm.h"

#include "basic/data_items.h"
#include "basic/numeric_ops.h"
#include "input/basic_input.h"
#include "runtime/basic_error.h"
#include "runtime/basic_functions.h"
#include "runtime/text_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

namespace tarvika::basic {

namespace {

// Statements run between two looks at the user's break key and the pending events.
constexpr int kPollInterval = 4096;
// A loop that asks for a key again and again sleeps this long between empty answers.
constexpr int kKeyPollMs = 20;
// The classic PC timer: SOUND's duration counts its ticks.
constexpr double kTicksPerSecond = 18.2;
constexpr std::size_t kStackSize = 1024;
// An array used without DIM: every dimension runs to this.
constexpr std::int32_t kImplicitBound = 10;
// SOUND hz, ticks names no sound set: a set above 9 keeps the one used before.
constexpr double kPreviousSoundSet = 10;
// A long SLEEP is taken in pieces of this many milliseconds, so that the user can still stop it.
constexpr double kSleepPieceMs = 1000;
// A call to a function needs this much room left on either stack.
constexpr std::size_t kStackReserve = 64;
// The largest byte argument: ON's choice, SPC's count.
constexpr double kLargestByte = 255;
// The largest count of INSTR's start and STRING$'s length.
constexpr double kLargestCount = 255 * 128;
// The longest SOUND in timer ticks.
constexpr double kLongestTicks = 65535;
// MID$ without a count: the rest of the string.
constexpr double kToTheEnd = std::numeric_limits<std::int32_t>::max();
// What INPUT finds in a variable it did not set: no typed item can begin with this byte.
const std::string kUnset(1, '\0');

struct Frame {
    enum Kind : std::uint8_t { For, Gosub, While } kind;
    std::int32_t variable = 0;  // For
    std::int32_t pc = 0;        // For: the loop's body; Gosub: where RETURN goes; While: the condition
    double limit = 0;
    double step = 0;
};

struct FnFrame {
    std::int32_t returnPc;
    std::size_t numBase;
    std::size_t strBase;
};

struct ArrayStore {
    bool exists = false;
    std::vector<std::int32_t> bounds;  // the highest subscript of each dimension
    std::vector<double> numbers;
    std::vector<std::string> strings;
};

class Vm {
public:
    Vm(const ProgramForm& form, BasicMachine& m, const std::string& redoText)
        : redoText_(redoText), form_(form), m_(m), numVars_(form.numVariables.size(), 0.0),
          strVars_(form.strVariables.size()), arrays_(form.arrays.size()), fnBodies_(form.functions.size(), -1),
          nums_(kStackSize), strs_(kStackSize)
    {
    }

    void run()
    {
        try {
            execute();
        } catch (const NumericFault& fault) {
            throw ProgramError(fault.kind, form_.lineAt(pc_));
        } catch (const BasicError& error) {
            ProgramError failure(ErrorKind::RunTime, form_.lineAt(pc_), DetailKind::None, error.what());
            failure.cause = std::current_exception();
            throw failure;
        }
    }

private:
    [[noreturn]] void fail(ErrorKind kind) const { throw ProgramError(kind, form_.lineAt(pc_)); }

    // ---- Stacks ---------------------------------------------------------------------------------

    double popNum() { return nums_[--nsp_]; }
    void pushNum(double v) { nums_[nsp_++] = v; }
    std::string popStr() { return std::move(strs_[--ssp_]); }
    void pushStr(std::string s)
    {
        if (s.size() > kMaxStringLength) fail(ErrorKind::StringTooLong);
        strs_[ssp_++] = std::move(s);
    }
    double& topNum() { return nums_[nsp_ - 1]; }
    std::string& topStr() { return strs_[ssp_ - 1]; }

    // ---- Arrays ---------------------------------------------------------------------------------

    ArrayStore& arrayFor(std::int32_t index, int subscriptCount)
    {
        ArrayStore& a = arrays_[static_cast<std::size_t>(index)];
        if (!a.exists) {
            std::vector<std::int32_t> bounds(static_cast<std::size_t>(subscriptCount), kImplicitBound);
            allocate(index, bounds);
        }
        if (static_cast<int>(a.bounds.size()) != subscriptCount) fail(ErrorKind::SubscriptOutOfRange);
        return a;
    }

    void allocate(std::int32_t index, const std::vector<std::int32_t>& bounds)
    {
        ArrayStore& a = arrays_[static_cast<std::size_t>(index)];
        std::size_t count = 1;
        for (const std::int32_t bound : bounds) {
            if (bound < form_.optionBase) fail(ErrorKind::SubscriptOutOfRange);
            count *= static_cast<std::size_t>(bound - form_.optionBase + 1);
            if (count > kMaxArrayElements) fail(ErrorKind::OutOfMemory);
        }
        if (elementsInUse_ + count > kMaxArrayElements) fail(ErrorKind::OutOfMemory);
        elementsInUse_ += count;
        a.exists = true;
        a.bounds = bounds;
        if (form_.arrays[static_cast<std::size_t>(index)].isString) {
            a.strings.assign(count, std::string());
        } else {
            a.numbers.assign(count, 0.0);
        }
    }

    void erase(std::int32_t index)
    {
        ArrayStore& a = arrays_[static_cast<std::size_t>(index)];
        if (!a.exists) fail(ErrorKind::IllegalFunctionCall);
        elementsInUse_ -= a.numbers.size() + a.strings.size();
        a = ArrayStore{};
    }

    void dimension(std::int32_t index, int count)
    {
        std::vector<std::int32_t> bounds(static_cast<std::size_t>(count));
        for (int i = count - 1; i >= 0; --i) {
            const double bound = roundHalfAway(popNum());
            if (bound < 0 || bound > std::numeric_limits<std::int32_t>::max()) fail(ErrorKind::IllegalFunctionCall);
            bounds[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(bound);
        }
        if (arrays_[static_cast<std::size_t>(index)].exists) fail(ErrorKind::DuplicateDefinition);
        allocate(index, bounds);
    }

    // Pops the subscripts and gives the element's place.
    std::size_t element(const ArrayStore& a, int count)
    {
        std::size_t place = 0;
        const std::size_t first = nsp_ - static_cast<std::size_t>(count);
        for (int i = 0; i < count; ++i) {
            const double s = roundHalfAway(nums_[first + static_cast<std::size_t>(i)]);
            const std::int32_t bound = a.bounds[static_cast<std::size_t>(i)];
            if (!(s >= form_.optionBase && s <= bound)) fail(ErrorKind::SubscriptOutOfRange);
            place = place * static_cast<std::size_t>(bound - form_.optionBase + 1) +
                    static_cast<std::size_t>(s - form_.optionBase);
        }
        nsp_ = first;
        return place;
    }

    // ---- Loops and calls ------------------------------------------------------------------------

    void pushFrame(const Frame& f)
    {
        if (control_.size() >= kMaxControlDepth) fail(ErrorKind::OutOfMemory);
        control_.push_back(f);
    }

    // The FOR entry of `variable` above the latest GOSUB, or -1.
    std::ptrdiff_t findFor(std::int32_t variable) const
    {
        for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(control_.size()) - 1; i >= 0; --i) {
            const Frame& f = control_[static_cast<std::size_t>(i)];
            if (f.kind == Frame::Gosub) return -1;
            if (f.kind == Frame::For && f.variable == variable) return i;
        }
        return -1;
    }

    void startFor(const Instr& in)
    {
        const ForSite& site = form_.fors[static_cast<std::size_t>(in.a)];
        const double step = popNum();
        const double limit = popNum();
        // A FOR of a variable already looping ends that loop and those inside it.
        const std::ptrdiff_t old = findFor(site.variable);
        if (old >= 0) control_.resize(static_cast<std::size_t>(old));
        double& value = numVars_[static_cast<std::size_t>(site.variable)];
        if (step >= 0 ? value > limit : value < limit) {
            if (site.afterNext < 0) fail(ErrorKind::ForWithoutNext);
            value += step;
            pc_ = site.afterNext;
            return;
        }
        pushFrame({Frame::For, site.variable, pc_ + 1, limit, step});
        ++pc_;
    }

    // True when the loop of `variable` (nullptr: the innermost loop) goes round again; pc_ is then
    // its body.
    bool nextRound(const std::int32_t* variable)
    {
        std::ptrdiff_t at;
        if (variable) {
            at = findFor(*variable);
        } else {
            at = control_.empty() || control_.back().kind != Frame::For
                     ? -1
                     : static_cast<std::ptrdiff_t>(control_.size()) - 1;
        }
        if (at < 0) fail(ErrorKind::NextWithoutFor);
        control_.resize(static_cast<std::size_t>(at) + 1);
        const Frame& f = control_.back();
        double& value = numVars_[static_cast<std::size_t>(f.variable)];
        value += f.step;
        if (!std::isfinite(value)) fail(ErrorKind::Overflow);
        if (f.step >= 0 ? value <= f.limit : value >= f.limit) {
            pc_ = f.pc;
            return true;
        }
        control_.pop_back();
        return false;
    }

    // RETURN; RETURN n goes on to the jump to line n that follows it.
    void returnFromGosub(bool thenJump)
    {
        const std::int32_t at = pc_;
        while (!control_.empty() && control_.back().kind != Frame::Gosub) control_.pop_back();
        if (control_.empty()) fail(ErrorKind::ReturnWithoutGosub);
        pc_ = thenJump ? at + 1 : control_.back().pc;
        control_.pop_back();
    }

    // NEXT, NEXT I or NEXT J, I: the first loop named that goes round again, or on after NEXT.
    void next(const NextSite& site)
    {
        poll();
        const std::size_t loops = std::max<std::size_t>(1, site.variables.size());
        for (std::size_t i = 0; i < loops; ++i)
            if (nextRound(site.variables.empty() ? nullptr : &site.variables[i])) return;
        ++pc_;
    }

    void startWhile(const Instr& in)
    {
        if (popNum() == 0) {
            const std::int32_t after = form_.wendAfter[static_cast<std::size_t>(in.a)];
            if (after < 0) fail(ErrorKind::WhileWithoutWend);
            pc_ = after;
            return;
        }
        pushFrame({Frame::While, 0, in.b, 0, 0});
        ++pc_;
    }

    void wend()
    {
        poll();
        if (control_.empty() || control_.back().kind != Frame::While) fail(ErrorKind::WendWithoutWhile);
        pc_ = control_.back().pc;
        control_.pop_back();
    }

    void jumpTo(std::int32_t target, std::int32_t line)
    {
        if (target < 0) throw ProgramError(ErrorKind::UndefinedLine, form_.lineAt(pc_), DetailKind::None,
                                           std::to_string(line));
        pc_ = target;
    }

    // ON n GOTO and ON n GOSUB: to the n-th line, or on when n names none.
    void onJump(const OnTable& table, bool gosub)
    {
        poll();
        const double n = roundHalfAway(popNum());
        if (n < 0 || n > kLargestByte) fail(ErrorKind::IllegalFunctionCall);
        if (n < 1 || n > static_cast<double>(table.targets.size())) {
            ++pc_;
            return;
        }
        const auto choice = static_cast<std::size_t>(n) - 1;
        if (gosub) pushFrame({Frame::Gosub, 0, pc_ + 1, 0, 0});
        jumpTo(table.targets[choice], table.lines[choice]);
    }

    void callFn(std::int32_t index)
    {
        const std::int32_t body = fnBodies_[static_cast<std::size_t>(index)];
        if (body < 0) fail(ErrorKind::UndefinedFunction);
        if (fnFrames_.size() >= kMaxFnDepth || nsp_ + kStackReserve > kStackSize || ssp_ + kStackReserve > kStackSize)
            fail(ErrorKind::OutOfMemory);
        const FnInfo& info = form_.functions[static_cast<std::size_t>(index)];
        fnFrames_.push_back({pc_ + 1, nsp_ - static_cast<std::size_t>(info.numParams),
                             ssp_ - static_cast<std::size_t>(info.strParams)});
        pc_ = body;
    }

    void returnFromFn(bool isString)
    {
        const FnFrame frame = fnFrames_.back();
        fnFrames_.pop_back();
        if (isString) {
            std::string result = popStr();
            nsp_ = frame.numBase;
            ssp_ = frame.strBase;
            pushStr(std::move(result));
        } else {
            const double result = popNum();
            nsp_ = frame.numBase;
            ssp_ = frame.strBase;
            pushNum(result);
        }
        pc_ = frame.returnPc;
    }

    // ---- The run-time's statements --------------------------------------------------------------

    // Stops the run when the user asks; looks only now and then in a long computation.
    void poll()
    {
        if (--pollCountdown_ > 0) return;
        pollCountdown_ = kPollInterval;
        if (m_.breakRequested()) fail(ErrorKind::Break);
    }
    // After a statement that waited or spoke: the next jump looks at once.
    void pollSoon() { pollCountdown_ = 1; }

    static std::uint8_t printMode(std::int32_t mode) { return static_cast<std::uint8_t>(mode); }

    void tab(double n)
    {
        int column = static_cast<int>(roundHalfAway(n));
        if (column < 1) column = 1;
        column = (column - 1) % TextScreen::kColumns;
        const int at = m_.column();
        if (at > column) {
            m_.show("", 0);
            if (column > 0) m_.show(std::string(static_cast<std::size_t>(column), ' '), 1);
        } else if (column > at) {
            m_.show(std::string(static_cast<std::size_t>(column - at), ' '), 1);
        }
    }

    void spc(double n)
    {
        const double count = roundHalfAway(n);
        if (count < 0 || count > kLargestByte) fail(ErrorKind::IllegalFunctionCall);
        if (count > 0) m_.show(std::string(static_cast<std::size_t>(count), ' '), 1);
    }

    // A prompt of the program's own is printed on a line of its own, as the run-time prints its own
    // prompt; INPUT without one prints nothing. The typed line is not written on the screen.
    void inputPrompt(const Instr& in)
    {
        inputStart_ = pc_;
        firstItem_ = true;
        const std::string& prompt = form_.strings[static_cast<std::size_t>(in.a)];
        if (!prompt.empty()) m_.print(prompt + (in.b ? "?" : ""), 0);
    }

    // One item for INPUT: the variable's old value on the stack becomes its new one. An answer
    // that is no number for a numeric variable asks the whole INPUT again, as the classic
    // interpreters do.
    void inputItem(bool numeric)
    {
        std::string value = kUnset;
        m_.input(value, firstItem_ ? 0 : 1);
        firstItem_ = false;
        pollSoon();
        ++pc_;
        if (!numeric) {
            if (value != kUnset) topStr() = std::move(value);
            return;
        }
        if (value == kUnset || trimControls(value).empty()) return;
        if (const auto number = parseNumberText(trimControls(value))) {
            topNum() = *number;
            return;
        }
        // The stack holds nothing else during INPUT.
        nsp_ = 0;
        ssp_ = 0;
        m_.print(redoText_, 0);
        pc_ = inputStart_;
    }

    // LINE INPUT: the whole typed line, commas and quotes included.
    void lineInput()
    {
        std::string ignored;
        m_.input(ignored, 0);
        if (const auto typed = m_.typedLine()) {
            if (typed->size() > kMaxStringLength) fail(ErrorKind::StringTooLong);
            topStr() = *typed;
        }
    }

    const DataItem& nextData()
    {
        if (dataPointer_ >= form_.data.size()) fail(ErrorKind::OutOfData);
        return form_.data[dataPointer_++];
    }

    double readNumber()
    {
        const DataItem& item = nextData();
        if (!item.quoted && item.text.empty()) return 0;
        const auto value = item.quoted ? std::nullopt : parseNumberText(item.text);
        if (!value) throw ProgramError(ErrorKind::Syntax, item.line);
        return *value;
    }

    // The next item of data.dta, by INPUT's item rules.
    std::string fileItem()
    {
        while (fileRest_.empty()) {
            if (!dataOpen_) fail(ErrorKind::FileNotFound);
            const auto line = m_.dataLine();
            if (!line) fail(ErrorKind::InputPastEnd);
            fileRest_ = trimControls(*line);
            if (!fileRest_.empty()) break;
        }
        return takeInputItem(fileRest_);
    }

    std::string fileLine()
    {
        if (!dataOpen_) fail(ErrorKind::FileNotFound);
        if (!fileRest_.empty()) return std::exchange(fileRest_, std::string());
        const auto line = m_.dataLine();
        if (!line) fail(ErrorKind::InputPastEnd);
        return *line;
    }

    double dataEnded()
    {
        if (!dataOpen_) fail(ErrorKind::FileNotFound);
        if (!fileRest_.empty()) return 0;
        const auto line = m_.dataLine();
        if (!line) return -1;
        fileRest_ = trimControls(*line);
        return 0;
    }

    void closeData()
    {
        dataOpen_ = false;
        fileRest_.clear();
    }

    // RESTORE: `b` is the line it names, `a` that line's first DATA item (-1 when no such line exists).
    void restore(const Instr& in)
    {
        if (in.b == kNoLine) {
            dataPointer_ = 0;
            return;
        }
        if (in.a < 0)
            throw ProgramError(ErrorKind::UndefinedLine, form_.lineAt(pc_), DetailKind::None, std::to_string(in.b));
        dataPointer_ = static_cast<std::size_t>(in.a);
    }

    void openData()
    {
        std::string name = popStr();
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name != "data.dta" || !m_.openData())
            throw ProgramError(ErrorKind::FileNotFound, form_.lineAt(pc_), DetailKind::None, name);
        dataOpen_ = true;
        fileRest_.clear();
    }

    void sound(int toneCount)
    {
        const double ms = popNum();
        const double set = popNum();
        std::vector<double> tones(static_cast<std::size_t>(toneCount));
        for (int i = toneCount - 1; i >= 0; --i) tones[static_cast<std::size_t>(i)] = popNum();
        m_.sound(tones, set, ms);
    }

    void soundTicks()
    {
        const double ticks = popNum();
        const double frequency = popNum();
        if (ticks < 0 || ticks > kLongestTicks) fail(ErrorKind::IllegalFunctionCall);
        m_.sound({frequency}, kPreviousSoundSet, std::round(ticks * 1000 / kTicksPerSecond));
    }

    void sleep(double ms)
    {
        double left = std::trunc(ms);
        while (left > 0) {
            const int piece = static_cast<int>(std::min(left, kSleepPieceMs));
            m_.sleep(piece);
            left -= piece;
            if (left > 0 && m_.breakRequested()) fail(ErrorKind::Break);
        }
    }

    void clearAll()
    {
        std::fill(numVars_.begin(), numVars_.end(), 0.0);
        for (std::string& s : strVars_) s.clear();
        for (ArrayStore& a : arrays_) a = ArrayStore{};
        elementsInUse_ = 0;
        control_.clear();
        dataPointer_ = 0;
    }

    static std::string based(double value, int base)
    {
        std::int64_t n = integerOperand(value);
        // A 16-bit word, signed or not.
        if (n < -32768 || n > 65535) throw NumericFault{ErrorKind::Overflow};
        if (n < 0) n += 65536;
        char text[24];
        std::snprintf(text, sizeof text, base == 16 ? "%llX" : "%llo", static_cast<unsigned long long>(n));
        return text;
    }

    std::string repeated(double count, char c)
    {
        const double n = roundHalfAway(count);
        if (n < 0 || n > kLargestCount) fail(ErrorKind::IllegalFunctionCall);
        if (n > static_cast<double>(kMaxStringLength)) fail(ErrorKind::StringTooLong);
        return std::string(static_cast<std::size_t>(n), c);
    }

    // STRING$(n, s$): n times the first character of s$, which must have one.
    void repeatedString()
    {
        const std::string fill = popStr();
        const double n = popNum();
        pushStr(repeated(n, fill.empty() ? ' ' : fill[0]));
        if (fill.empty()) fail(ErrorKind::IllegalFunctionCall);
    }

    void concat()
    {
        const std::string right = popStr();
        std::string& left = topStr();
        if (left.size() + right.size() > kMaxStringLength) fail(ErrorKind::StringTooLong);
        left += right;
    }

    void mid(bool withCount)
    {
        const double count = withCount ? popNum() : kToTheEnd;
        const double start = popNum();
        topStr() = basicmid(topStr(), start, count);
    }

    void instr(bool withStart)
    {
        const std::string part = popStr();
        const std::string s = popStr();
        const double start = withStart ? popNum() : 1;
        if (start < 1 || start > kLargestCount) fail(ErrorKind::IllegalFunctionCall);
        pushNum(basicinstr(start, s, part));
    }

    // INKEY$: a loop that asks again and again for a key sleeps a little between empty answers.
    void inkey()
    {
        std::string key = m_.key();
        if (key.empty()) {
            m_.awaitKey(kKeyPollMs);
            pollSoon();
        }
        pushStr(std::move(key));
    }

    double timer()
    {
        const std::string t = m_.time();
        return basicval(t.substr(0, 2)) * 3600 + basicval(t.substr(3, 2)) * 60 + basicval(t.substr(6, 2));
    }

    // ---- The loop -------------------------------------------------------------------------------

    static std::size_t slot(std::int32_t operand) { return static_cast<std::size_t>(operand); }
    static double truth(bool value) { return value ? -1.0 : 0.0; }

    // An operator of two numbers: the right one is popped, the left one becomes the result.
    template <typename Operation>
    void numericOperator(Operation operation)
    {
        const double right = popNum();
        double& left = topNum();
        left = operation(left, right);
        if (!std::isfinite(left)) fail(ErrorKind::Overflow);
    }

    // A comparison of two strings, byte by byte as unsigned characters; its truth is pushed.
    template <typename Relation>
    void stringComparison(Relation relation)
    {
        const std::string right = popStr();
        const std::string left = popStr();
        pushNum(truth(relation(left.compare(right), 0)));
    }

    void execute()
    {
        const Instr* const code = form_.code.data();
        for (;;) {
            const Instr& in = code[pc_];
            switch (in.op) {
            case Op::PushNum: pushNum(form_.numbers[slot(in.a)]); break;
            case Op::LoadNum: pushNum(numVars_[slot(in.a)]); break;
            case Op::StoreNum: numVars_[slot(in.a)] = popNum(); break;
            case Op::LoadNumElem: {
                ArrayStore& a = arrayFor(in.a, in.b);
                pushNum(a.numbers[element(a, in.b)]);
                break;
            }
            case Op::StoreNumElem: {
                const double value = popNum();
                ArrayStore& a = arrayFor(in.a, in.b);
                a.numbers[element(a, in.b)] = value;
                break;
            }
            case Op::Add: numericOperator(std::plus<>()); break;
            case Op::Sub: numericOperator(std::minus<>()); break;
            case Op::Mul: numericOperator(std::multiplies<>()); break;
            case Op::Eq: numericOperator([](double a, double b) { return truth(a == b); }); break;
            case Op::Ne: numericOperator([](double a, double b) { return truth(a != b); }); break;
            case Op::Lt: numericOperator([](double a, double b) { return truth(a < b); }); break;
            case Op::Gt: numericOperator([](double a, double b) { return truth(a > b); }); break;
            case Op::Le: numericOperator([](double a, double b) { return truth(a <= b); }); break;
            case Op::Ge: numericOperator([](double a, double b) { return truth(a >= b); }); break;
            case Op::Div:
            case Op::Pow:
            case Op::IntDiv:
            case Op::Mod:
            case Op::And:
            case Op::Or:
            case Op::Xor:
            case Op::Eqv:
            case Op::Imp: numericOperator([&in](double a, double b) { return numericBinary(in.op, a, b); }); break;
            case Op::Neg: topNum() = -topNum(); break;
            case Op::Not:
            case Op::Abs:
            case Op::Atn:
            case Op::Cos:
            case Op::Exp:
            case Op::Int:
            case Op::Log:
            case Op::Sgn:
            case Op::Sin:
            case Op::Sqr:
            case Op::Tan:
            case Op::Fix:
            case Op::Cint: topNum() = numericUnary(in.op, topNum()); break;
            case Op::StrEq: stringComparison(std::equal_to<>()); break;
            case Op::StrNe: stringComparison(std::not_equal_to<>()); break;
            case Op::StrLt: stringComparison(std::less<>()); break;
            case Op::StrGt: stringComparison(std::greater<>()); break;
            case Op::StrLe: stringComparison(std::less_equal<>()); break;
            case Op::StrGe: stringComparison(std::greater_equal<>()); break;
            case Op::Rnd: topNum() = m_.rnd(topNum()); break;
            case Op::Peek: topNum() = m_.peek(topNum()); break;
            case Op::Len: pushNum(static_cast<double>(strs_[--ssp_].size())); break;  // no copy to measure it
            case Op::Asc: pushNum(basicasc(popStr())); break;
            case Op::Val: pushNum(basicval(popStr())); break;
            case Op::Instr: instr(in.a == 3); break;
            case Op::Timer: pushNum(timer()); break;
            case Op::Pos: topNum() = m_.column() + 1; break;
            case Op::Eof: topNum() = dataEnded(); break;

            case Op::PushStr: pushStr(form_.strings[slot(in.a)]); break;
            case Op::LoadStr: pushStr(strVars_[slot(in.a)]); break;
            case Op::StoreStr: strVars_[slot(in.a)] = popStr(); break;
            case Op::LoadStrElem: {
                ArrayStore& a = arrayFor(in.a, in.b);
                pushStr(a.strings[element(a, in.b)]);
                break;
            }
            case Op::StoreStrElem: {
                std::string value = popStr();
                ArrayStore& a = arrayFor(in.a, in.b);
                a.strings[element(a, in.b)] = std::move(value);
                break;
            }
            case Op::Concat: concat(); break;
            case Op::LeftS: topStr() = basicleft(topStr(), popNum()); break;
            case Op::RightS: topStr() = basicright(topStr(), popNum()); break;
            case Op::MidS: mid(in.a == 3); break;
            case Op::ChrS: pushStr(basicchr(popNum())); break;
            case Op::StrS: pushStr(m_.str(popNum())); break;
            case Op::SpaceS: pushStr(repeated(popNum(), ' ')); break;
            case Op::StringNum: {
                const double code = popNum();
                pushStr(repeated(popNum(), basicchr(code)[0]));
                break;
            }
            case Op::StringStr: repeatedString(); break;
            case Op::InkeyS: inkey(); break;
            case Op::TimeS: pushStr(m_.time()); break;
            case Op::HexS: pushStr(based(popNum(), 16)); break;
            case Op::OctS: pushStr(based(popNum(), 8)); break;

            case Op::CallFn: callFn(in.a); continue;
            case Op::LoadParamNum: pushNum(nums_[fnFrames_.back().numBase + slot(in.a)]); break;
            case Op::LoadParamStr: pushStr(strs_[fnFrames_.back().strBase + slot(in.a)]); break;
            case Op::ReturnNum: returnFromFn(false); continue;
            case Op::ReturnStr: returnFromFn(true); continue;
            case Op::SetFn: fnBodies_[slot(in.a)] = in.b; break;
            case Op::ClearAll: clearAll(); break;

            case Op::Jump:
                poll();
                jumpTo(in.a, in.b);
                continue;
            case Op::JumpIfFalse:
                if (popNum() == 0) {
                    pc_ = in.a;
                    continue;
                }
                break;
            case Op::Gosub:
                poll();
                pushFrame({Frame::Gosub, 0, pc_ + 1, 0, 0});
                jumpTo(in.a, in.b);
                continue;
            case Op::Return: returnFromGosub(in.a != 0); continue;
            case Op::OnGoto:
            case Op::OnGosub: onJump(form_.onTables[slot(in.a)], in.op == Op::OnGosub); continue;
            case Op::For: startFor(in); continue;
            case Op::Next: next(form_.nexts[slot(in.a)]); continue;
            case Op::While: startWhile(in); continue;
            case Op::Wend: wend(); continue;
            case Op::End: return;
            case Op::Stop: fail(ErrorKind::Break);

            case Op::PrintNum: m_.printNumber(printMode(in.a), popNum()); pollSoon(); break;
            case Op::PrintStr: m_.print(popStr(), printMode(in.a)); pollSoon(); break;
            case Op::PrintTab: tab(popNum()); break;
            case Op::PrintSpc: spc(popNum()); break;
            case Op::InputPrompt: inputPrompt(in); break;
            case Op::InputNum:
            case Op::InputStr: inputItem(in.op == Op::InputNum); continue;
            case Op::LineInput: lineInput(); pollSoon(); break;
            case Op::ReadNum: pushNum(readNumber()); break;
            case Op::ReadStr: pushStr(nextData().text); break;
            case Op::Restore: restore(in); break;
            case Op::DimNum:
            case Op::DimStr: dimension(in.a, in.b); break;
            case Op::EraseNum:
            case Op::EraseStr: erase(in.a); break;
            case Op::Cls: m_.clearScreen(); break;
            case Op::Beep: m_.beep(); pollSoon(); break;
            case Op::Click: m_.click(popNum()); pollSoon(); break;
            case Op::Sound: sound(in.a); pollSoon(); break;
            case Op::SoundTicks: soundTicks(); pollSoon(); break;
            case Op::Sleep: sleep(popNum()); pollSoon(); break;
            case Op::Poke: {
                const double value = popNum();
                m_.poke(popNum(), value);
                break;
            }
            case Op::Randomize: m_.randomize(); break;
            case Op::Seed: m_.seed(popNum()); break;
            case Op::OpenData: openData(); break;
            case Op::CloseData: closeData(); break;
            case Op::FileInputNum: pushNum(parseNumberText(trimControls(fileItem())).value_or(0)); break;
            case Op::FileInputStr: pushStr(fileItem()); break;
            case Op::FileLineInput: pushStr(fileLine()); break;
            }
            ++pc_;
        }
    }

    const std::string redoText_;
    const ProgramForm& form_;
    BasicMachine& m_;
    std::int32_t pc_ = 0;
    std::vector<double> numVars_;
    std::vector<std::string> strVars_;
    std::vector<ArrayStore> arrays_;
    std::size_t elementsInUse_ = 0;
    std::vector<std::int32_t> fnBodies_;
    std::vector<double> nums_;
    std::vector<std::string> strs_;
    std::size_t nsp_ = 0;
    std::size_t ssp_ = 0;
    std::vector<Frame> control_;
    std::vector<FnFrame> fnFrames_;
    std::size_t dataPointer_ = 0;
    int pollCountdown_ = kPollInterval;
    std::int32_t inputStart_ = 0;
    bool firstItem_ = true;
    bool dataOpen_ = false;
    std::string fileRest_;
};

}  // namespace

void runProgram(const ProgramForm& form, BasicMachine& machine, const std::string& redoText)
{
    Vm(form, machine, redoText).run();
}

}  // namespace tarvika::basic
