#include "orvocom/orvocom_formulaa2lvm.h"

#include "orvocom/orvocom_axes.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_metaobject.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_table.h"

#include "orvo/orvo_parsers_lang_formula_a2l.h"
#include "orvo/orvocom_icalibration.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace orvocom {

namespace {

namespace lf = orvo::parsers::lang_formula_a2l;

constexpr std::int32_t MaxSystemConstantInclusions = 4096;
constexpr std::int32_t UndeclaredIdentifierCode = 2005;
constexpr std::int32_t ExecutionErrorCode = 3013;

enum FunctionIndex : std::int32_t {
    FnSin, FnCos, FnTan, FnAsin, FnAcos, FnAtan, FnSinh, FnCosh, FnTanh, FnExp, FnLog, FnLog10, FnSqrt, FnAbs,
    FnPow, FnHex, FnPhy, FnMin, FnMax, FnInterp
};

// Doubles that do not fit (or NaN) are held at the ends instead of being undefined behaviour.
std::int64_t formulaToInt64(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(v);
}

double formulaShift(double left, double right, bool toLeft)
{
    const std::int64_t a = formulaToInt64(left);
    const std::int64_t n = formulaToInt64(right);
    if (n < 0 || n > 63)
        return toLeft ? 0.0 : double(a < 0 ? -1 : 0);
    return double(toLeft ? std::int64_t(std::uint64_t(a) << n) : a >> n);
}

// Control characters stand as question marks in the names of references.
std::string printableName(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const bool c1 = b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
        if (b < 0x20 || b == 0x7F) {
            out += '?';
        } else if (c1) {
            out += '?';
            ++i;
        } else {
            out += char(b);
        }
    }
    return out;
}

// Reads the literal's leading digits as the pin scripts do; false when no digit can be read.
bool readIntegerLiteral(const std::string& text, std::int64_t& value)
{
    const std::string_view t = std::string_view(text).substr(0, 63);
    const bool hex = t.size() >= 2 && t[0] == '0' && t[1] == 'x';
    const unsigned base = hex ? 16 : 10;
    std::uint64_t v = 0;
    std::size_t digits = 0;
    for (std::size_t i = hex ? 2 : 0; i < t.size(); ++i, ++digits) {
        const char c = t[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        else
            break;
        v = v * base + d; // wraps like the 64-bit register it stands for
    }
    value = std::int64_t(v);
    return digits > 0;
}

bool readDoubleLiteral(const std::string& text, double& value)
{
    const std::string_view t = std::string_view(text).substr(0, 63);
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: the IEEE rounding of the value.
        value = std::strtod(std::string(t.substr(0, std::size_t(end - t.data()))).c_str(), nullptr);
        return true;
    }
    return error == std::errc();
}

// The fractional index of a value among an axis's points, held inside the axis.
double formulaAxisPosition(const MetaObject* axis, double value, ICalibration* cal)
{
    return axis && !std::isnan(value) ? MetaObject::positionAmongPoints(*axis, value, cal) : 0.0;
}

// Multilinear interpolation of an object's element values (real or raw) at fractional positions
// along its first axes; positions beyond the given ones are 0.
double formulaInterpolate(const MetaObject& object, const double* positions, std::size_t given, bool raw,
                          ICalibration* cal)
{
    const std::size_t axes = std::min<std::size_t>(std::size_t(std::max(0, object.getAxisCount(cal))), Axes::Capacity);
    std::int32_t low[Axes::Capacity] = {};
    std::int32_t high[Axes::Capacity] = {};
    double fraction[Axes::Capacity] = {};
    for (std::size_t a = 0; a < axes; ++a) {
        const MetaObject* axis = object.getAxis(std::int32_t(a), cal);
        const std::int32_t last = std::max(0, (axis ? axis->getElementCount(cal) : 1) - 1);
        const double p = a < given && std::isfinite(positions[a]) ? positions[a] : 0.0;
        low[a] = std::clamp(std::int32_t(std::floor(std::clamp(p, 0.0, double(last)))), 0, last);
        high[a] = std::min(low[a] + 1, last);
        fraction[a] = std::clamp(p - low[a], 0.0, 1.0);
    }
    double sum = 0.0;
    Axes at = Axes::ofCount(axes);
    for (std::uint32_t corner = 0; corner < (1u << axes); ++corner) {
        double weight = 1.0;
        for (std::size_t a = 0; a < axes; ++a) {
            const bool up = (corner >> a) & 1u;
            weight *= up ? fraction[a] : 1.0 - fraction[a];
            at.setIndex(a, up ? high[a] : low[a]);
        }
        if (weight == 0.0)
            continue;
        const double v = raw ? object.readRaw(at, nullptr, cal).toDouble() : object.readReal(at, nullptr, cal).toDouble();
        sum += weight * v;
    }
    return sum;
}

// The value at the current position: at the axes' own values, up to the first five axes.
double formulaValueAtCurrent(const MetaObject& object, bool raw, ICalibration* cal)
{
    const std::int32_t count = object.getAxisCount(cal);
    if (count <= 0)
        return raw ? object.readRaw(Axes::empty(), nullptr, cal).toDouble()
                   : object.readReal(Axes::empty(), nullptr, cal).toDouble();
    double positions[5] = {};
    const std::size_t used = std::size_t(std::min(count, 5));
    for (std::size_t a = 0; a < used; ++a) {
        const MetaObject* axis = object.getAxis(std::int32_t(a), cal);
        const double v = axis ? axis->readReal(Axes::empty(), nullptr, cal).toDouble() : 0.0;
        positions[a] = formulaAxisPosition(axis, v, cal);
    }
    return formulaInterpolate(object, positions, used, raw, cal);
}

// The smallest or largest real value over every element, from the value at no axes.
double formulaExtreme(const MetaObject& object, bool largest, ICalibration* cal)
{
    double best = object.readReal(Axes::empty(), nullptr, cal).toDouble();
    const std::size_t axes = std::min<std::size_t>(std::size_t(std::max(0, object.getAxisCount(cal))), Axes::Capacity);
    if (axes == 0)
        return best;
    std::int32_t counts[Axes::Capacity] = {};
    for (std::size_t a = 0; a < axes; ++a) {
        const MetaObject* axis = object.getAxis(std::int32_t(a), cal);
        counts[a] = axis ? axis->getElementCount(cal) : 0;
        if (counts[a] <= 0)
            return best;
    }
    Axes at = Axes::ofCount(axes);
    for (;;) {
        const double v = object.readReal(at, nullptr, cal).toDouble();
        if (largest ? v > best : v < best)
            best = v;
        std::size_t a = axes;
        while (a > 0) {
            --a;
            if (at.index(a) + 1 < counts[a]) {
                at.setIndex(a, at.index(a) + 1);
                break;
            }
            at.setIndex(a, 0);
            if (a == 0)
                return best;
        }
    }
}

} // namespace

// Iterative so that deep nesting (parentheses, system constants including each other) costs
// heap, not stack: pending operators and open groups live on an explicit stack.
class FormulaA2LParser
{
public:
    FormulaA2LParser(FormulaA2LVM& vm, orvo::parsers::SourceFiles& source, orvo::parsers::Reporter* reporter)
        : m_vm(vm), m_lexer(source, reporter)
    {
        skipIgnored();
    }

    bool parse();

private:
    enum FrameKind { Prefix, Binary, Paren, SystemConstant, Call };
    struct Frame
    {
        FrameKind kind;
        std::int32_t symbol; // instruction to emit (Prefix: 0 for none; Binary: the operator)
        std::int32_t level;
        std::int32_t function;
        std::int32_t count;
    };

    void skipIgnored()
    {
        while (m_lexer.symbol() == lf::Comment || m_lexer.symbol() == lf::EndInclude)
            if (!m_lexer.advance())
                break;
    }
    void next()
    {
        m_lexer.advance();
        skipIgnored();
    }
    bool failed() const { return !m_lexer.running() || m_failed; }
    void expected(lf::Symbol symbol)
    {
        m_failed = true;
        m_lexer.raiseExpectedSymbol(symbol);
    }
    void error(std::int32_t code, const std::string& message)
    {
        m_failed = true;
        m_lexer.error(code, message);
    }
    // Consumes the token when it is the symbol; otherwise reports it as expected.
    bool take(lf::Symbol symbol)
    {
        if (m_lexer.symbol() != symbol) {
            expected(symbol);
            return false;
        }
        next();
        return true;
    }
    void emit(const FormulaA2LVM::Entry& entry) { m_vm.m_program.push_back(entry); }
    void emitKind(std::int32_t kind)
    {
        FormulaA2LVM::Entry e;
        e.kind = kind;
        emit(e);
    }
    static std::int32_t binaryLevel(lf::Symbol s);

    bool operand();
    bool afterOperand(bool& done);
    void reference(lf::Symbol keyword);
    bool systemConstant();
    bool functionStart();
    bool closeCall(Frame& frame);

    FormulaA2LVM& m_vm;
    lf::Lexer m_lexer;
    std::vector<Frame> m_frames;
    std::int32_t m_included = 0;
    bool m_failed = false;
};

std::int32_t FormulaA2LParser::binaryLevel(lf::Symbol s)
{
    switch (s) {
    case lf::LogicalOr: return 1;
    case lf::LogicalAnd: return 2;
    case lf::BitOr: return 3;
    case lf::Xor: return 4;
    case lf::And: return 5;
    case lf::EqOp:
    case lf::NeOp: return 6;
    case lf::LtOp:
    case lf::LeOp:
    case lf::GtOp:
    case lf::GeOp: return 7;
    case lf::ShiftLeft:
    case lf::ShiftRight: return 8;
    case lf::Plus:
    case lf::Minus: return 9;
    case lf::Star:
    case lf::Slash:
    case lf::Percent: return 10;
    default: return 0;
    }
}

bool FormulaA2LParser::parse()
{
    bool wantOperand = true;
    bool done = false;
    while (!done && !failed()) {
        if (wantOperand)
            wantOperand = !operand();
        else
            wantOperand = afterOperand(done);
    }
    return !failed();
}

// One step where an operand must come: true once an operand is complete, false when a prefix or
// a group opened and an operand is still wanted (or on an error).
bool FormulaA2LParser::operand()
{
    const lf::Symbol s = m_lexer.symbol();
    switch (s) {
    case lf::Bang:
        m_frames.push_back({Prefix, lf::LogicalNot, 0, 0, 0});
        next();
        return false;
    case lf::Plus:
        m_frames.push_back({Prefix, 0, 0, 0, 0});
        next();
        return false;
    case lf::Minus:
        m_frames.push_back({Prefix, lf::Negate, 0, 0, 0});
        next();
        return false;
    case lf::LeftParen:
        m_frames.push_back({Paren, 0, 0, 0, 0});
        next();
        return false;
    case lf::DoubleLiteral:
    case lf::IntLiteral: {
        double value = 0.0;
        bool ok;
        if (s == lf::DoubleLiteral) {
            ok = readDoubleLiteral(m_lexer.text(), value);
        } else {
            std::int64_t i = 0;
            ok = readIntegerLiteral(m_lexer.text(), i);
            value = double(i);
        }
        emit(FormulaA2LVM::Entry::ofNumber(value));
        if (!ok) {
            error(orvo::parsers::SyntaxErrorCode, "Invalid number: " + m_lexer.text());
            return false;
        }
        next();
        return true;
    }
    case lf::Sysc:
        return systemConstant();
    case lf::InputVariable: {
        const std::string& t = m_lexer.text();
        std::int32_t n = 1;
        if (t.size() > 1) {
            const auto [end, ec] = std::from_chars(t.data() + 1, t.data() + t.size(), n);
            if (ec != std::errc() || end != t.data() + t.size() || n < 1) {
                error(orvo::parsers::SyntaxErrorCode, "Invalid input variable: " + t);
                return false;
            }
        }
        FormulaA2LVM::Entry e;
        e.kind = lf::InputVariable;
        e.payload.index = n - 1;
        emit(e);
        next();
        return true;
    }
    case lf::OptionReference:
    case lf::TableReference:
    case lf::MapReference:
    case lf::ChannelReference:
        reference(s);
        return !failed();
    case lf::Identifier:
        return functionStart();
    default:
        expected(lf::Expression);
        return false;
    }
}

void FormulaA2LParser::reference(lf::Symbol keyword)
{
    next();
    if (!take(lf::LeftParen))
        return;
    if (m_lexer.symbol() != lf::StringLiteral) {
        expected(lf::StringLiteral);
        return;
    }
    const orvo::String name = orvo::FromUtf8(printableName(m_lexer.text()));
    MetaObject* object = nullptr;
    if (const Kiv* kiv = m_vm.context() ? m_vm.context()->getKiv() : nullptr) {
        switch (keyword) {
        case lf::OptionReference: object = kiv->findOption(name); break;
        case lf::TableReference: object = kiv->findTable(name); break;
        case lf::MapReference: object = kiv->findMap(name); break;
        default: object = kiv->findParameter(name); break;
        }
    }
    next();
    if (!take(lf::RightParen))
        return;
    FormulaA2LVM::Entry e;
    e.kind = lf::ObjectReference;
    e.payload.index = -1;
    if (object) {
        e.payload.index = std::int64_t(m_vm.m_objects.size());
        m_vm.m_objects.emplace_back(object);
    }
    emit(e);
}

// sysc ( NAME: the constant's text is read as if it stood here, and the group closes with ")".
bool FormulaA2LParser::systemConstant()
{
    next();
    if (!take(lf::LeftParen))
        return false;
    if (m_lexer.symbol() != lf::Identifier) {
        expected(lf::Identifier);
        return false;
    }
    const std::string name = m_lexer.text();
    if (m_included >= MaxSystemConstantInclusions) {
        error(ExecutionErrorCode, "Too many system constants included, possible infinite recursion");
        return false;
    }
    if (!m_lexer.hasInclude(name) && m_vm.context())
        if (const orvo::String* text = m_vm.context()->findSystemConstant(orvo::FromUtf8(name)))
            m_lexer.addInclude(name, orvo::ToUtf8(*text));
    if (m_lexer.include(name))
        ++m_included;
    next();
    m_frames.push_back({SystemConstant, 0, 0, 0, 0});
    return false;
}

bool FormulaA2LParser::functionStart()
{
    const std::string name = m_lexer.text();
    const auto& table = FormulaA2LVM::functions();
    std::int32_t index = -1;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (name == table[i].name)
            index = std::int32_t(i);
    if (index < 0) {
        error(UndeclaredIdentifierCode, "Unknown function: " + name);
        return false;
    }
    next();
    if (m_lexer.symbol() != lf::LeftParen) {
        expected(lf::ArgumentList);
        return false;
    }
    next();
    Frame call{Call, lf::FunctionCall, 0, index, 0};
    if (m_lexer.symbol() == lf::RightParen) {
        next();
        return closeCall(call);
    }
    m_frames.push_back(call);
    return false;
}

bool FormulaA2LParser::closeCall(Frame& frame)
{
    const FormulaA2LVM::Function& f = FormulaA2LVM::functions()[std::size_t(frame.function)];
    if (f.maximum >= 0 && frame.count > f.maximum) {
        error(orvo::parsers::SyntaxErrorCode, std::string("Too many arguments for function: ") + f.name);
        return false;
    }
    if (frame.count < f.minimum) {
        error(orvo::parsers::SyntaxErrorCode, std::string("Too few arguments for function: ") + f.name);
        return false;
    }
    FormulaA2LVM::Entry e;
    e.kind = lf::FunctionCall;
    e.payload.call.function = frame.function;
    e.payload.call.count = frame.count;
    emit(e);
    return true;
}

// One step after a complete operand: the prefixes waiting for it apply, then a binary operator
// continues the expression, or the innermost open group closes. True when an operand is wanted.
bool FormulaA2LParser::afterOperand(bool& done)
{
    while (!m_frames.empty() && m_frames.back().kind == Prefix) {
        if (m_frames.back().symbol)
            emitKind(m_frames.back().symbol);
        m_frames.pop_back();
    }
    const lf::Symbol s = m_lexer.symbol();
    if (const std::int32_t level = binaryLevel(s)) {
        while (!m_frames.empty() && m_frames.back().kind == Binary && m_frames.back().level >= level) {
            emitKind(m_frames.back().symbol);
            m_frames.pop_back();
        }
        m_frames.push_back({Binary, s, level, 0, 0});
        next();
        return true;
    }
    while (!m_frames.empty() && m_frames.back().kind == Binary) {
        emitKind(m_frames.back().symbol);
        m_frames.pop_back();
    }
    if (m_frames.empty()) {
        done = true; // what follows a complete expression is not read
        return false;
    }
    Frame& group = m_frames.back();
    if (group.kind == Call) {
        if (s == lf::Comma) {
            ++group.count;
            next();
            return true;
        }
        if (s != lf::RightParen) {
            expected(lf::ArgumentList);
            return false;
        }
        ++group.count;
        next();
        Frame call = group;
        m_frames.pop_back();
        closeCall(call);
        return false;
    }
    if (!take(lf::RightParen))
        return false;
    m_frames.pop_back();
    return false;
}

FormulaA2LVM::Entry FormulaA2LVM::Entry::ofNumber(double value)
{
    Entry e;
    e.kind = lf::Number;
    e.payload.number = value;
    return e;
}

const std::vector<FormulaA2LVM::Function>& FormulaA2LVM::functions()
{
    static const std::vector<Function> table = {
        {"sin", 1, 1},  {"cos", 1, 1}, {"tan", 1, 1}, {"asin", 1, 1},  {"acos", 1, 1},  {"atan", 1, 1}, {"sinh", 1, 1},
        {"cosh", 1, 1}, {"tanh", 1, 1}, {"exp", 1, 1}, {"log", 1, 1},  {"log10", 1, 1}, {"sqrt", 1, 1}, {"abs", 1, 1},
        {"pow", 2, 2},  {"hex", 1, 1}, {"phy", 1, 1}, {"min", 1, 1},   {"max", 1, 1},   {"interp", 2, -1},
    };
    return table;
}

bool FormulaA2LVM::compile(ICalibration* context, const orvo::String& text, orvo::parsers::Reporter* reporter)
{
    return compile(context, orvo::ToUtf8(text), reporter);
}

bool FormulaA2LVM::compile(ICalibration* context, const std::string& utf8Text, orvo::parsers::Reporter* reporter)
{
    m_context = context;
    m_program.clear();
    m_objects.clear();
    m_text = utf8Text;
    orvo::parsers::SourceFiles source(std::string_view(m_text), "formula");
    FormulaA2LParser parser(*this, source, reporter);
    return parser.parse();
}

void FormulaA2LVM::setInputs(const std::vector<double>& values)
{
    m_inputs.clear();
    for (const double v : values)
        m_inputs.push_back(Entry::ofNumber(v));
}

MetaObject* FormulaA2LVM::objectOf(const Entry& entry) const
{
    if (entry.kind != lf::ObjectReference || entry.payload.index < 0 ||
        std::size_t(entry.payload.index) >= m_objects.size())
        return nullptr;
    return m_objects[std::size_t(entry.payload.index)].get();
}

const FormulaA2LVM::Entry& FormulaA2LVM::resolve(const Entry& entry) const
{
    const Entry* e = &entry;
    // An input may stand for another input; a chain longer than the list is a loop.
    for (std::size_t hops = 0; e->kind == lf::InputVariable; ++hops) {
        if (e->payload.index < 0 || std::size_t(e->payload.index) >= m_inputs.size() || hops > m_inputs.size())
            throw FormulaA2LVMException(orvo::translate(L"Input variable index out of range"));
        e = &m_inputs[std::size_t(e->payload.index)];
    }
    return *e;
}

double FormulaA2LVM::valueOf(const Entry& entry) const
{
    const Entry& e = resolve(entry);
    switch (e.kind) {
    case lf::Number:
        return e.payload.number;
    case lf::ObjectReference: {
        const MetaObject* object = objectOf(e);
        if (!object)
            throw FormulaA2LVMException(orvo::translate(L"Object reference is null"));
        return formulaValueAtCurrent(*object, false, context());
    }
    default:
        return 0.0;
    }
}

FormulaA2LVM::Entry FormulaA2LVM::pop()
{
    if (m_stack.empty())
        throw FormulaA2LVMException(orvo::translate(L"Invalid program"));
    Entry e = m_stack.back();
    m_stack.pop_back();
    return e;
}

void FormulaA2LVM::call(std::int32_t function, std::int32_t count)
{
    if (count < 0 || std::size_t(count) > m_stack.size())
        throw FormulaA2LVMException(orvo::translate(L"Invalid program"));
    const Entry* args = m_stack.data() + (m_stack.size() - std::size_t(count));
    double result = 0.0;
    auto unary = [&](double (*f)(double)) { result = f(valueOf(args[0])); };
    // hex, phy, min and max take an object or a number as it stands.
    auto objectOrNumber = [&](auto onObject) {
        const Entry& e = resolve(args[0]);
        if (e.kind == lf::ObjectReference) {
            const MetaObject* object = objectOf(e);
            if (!object)
                throw FormulaA2LVMException(orvo::translate(L"Object reference is null"));
            result = onObject(*object);
        } else if (e.kind == lf::Number) {
            result = e.payload.number;
        }
    };
    switch (function) {
    case FnSin: unary(std::sin); break;
    case FnCos: unary(std::cos); break;
    case FnTan: unary(std::tan); break;
    case FnAsin: unary(std::asin); break;
    case FnAcos: unary(std::acos); break;
    case FnAtan: unary(std::atan); break;
    case FnSinh: unary(std::sinh); break;
    case FnCosh: unary(std::cosh); break;
    case FnTanh: unary(std::tanh); break;
    case FnExp: unary(std::exp); break;
    case FnLog: unary(std::log); break;
    case FnLog10: unary(std::log10); break;
    case FnSqrt: unary(std::sqrt); break;
    case FnAbs: unary(std::fabs); break;
    case FnPow: result = std::pow(valueOf(args[0]), valueOf(args[1])); break;
    case FnHex:
        objectOrNumber([&](const MetaObject& o) { return formulaValueAtCurrent(o, true, context()); });
        break;
    case FnPhy:
        objectOrNumber([&](const MetaObject& o) { return formulaValueAtCurrent(o, false, context()); });
        break;
    case FnMin: objectOrNumber([&](const MetaObject& o) { return formulaExtreme(o, false, context()); }); break;
    case FnMax: objectOrNumber([&](const MetaObject& o) { return formulaExtreme(o, true, context()); }); break;
    case FnInterp: {
        if (count < 2)
            throw FormulaA2LVMException(orvo::translate(L"Too few arguments for interp"));
        if (count > 6)
            throw FormulaA2LVMException(orvo::translate(L"Too many arguments for interp"));
        const MetaObject* object = objectOf(resolve(args[0]));
        if (!object)
            throw FormulaA2LVMException(orvo::translate(L"Object reference is null"));
        double positions[5] = {};
        const std::size_t given = std::size_t(count - 1);
        for (std::size_t a = 0; a < given; ++a)
            positions[a] = formulaAxisPosition(object->getAxis(std::int32_t(a), context()), valueOf(args[a + 1]),
                                               context());
        result = formulaInterpolate(*object, positions, given, false, context());
        break;
    }
    default:
        throw FormulaA2LVMException(orvo::translate(L"Invalid program"));
    }
    m_stack.resize(m_stack.size() - std::size_t(count));
    m_stack.push_back(Entry::ofNumber(result));
}

double FormulaA2LVM::run()
{
    if (m_program.empty())
        return std::numeric_limits<double>::quiet_NaN();
    m_stack.clear();
    for (const Entry& step : m_program) {
        switch (step.kind) {
        case lf::Number:
        case lf::InputVariable:
        case lf::ObjectReference:
            m_stack.push_back(step);
            break;
        case lf::FunctionCall:
            call(step.payload.call.function, step.payload.call.count);
            break;
        case lf::Negate:
            m_stack.push_back(Entry::ofNumber(-valueOf(pop())));
            break;
        case lf::LogicalNot:
            m_stack.push_back(Entry::ofNumber(valueOf(pop()) == 0.0 ? 1.0 : 0.0));
            break;
        default: {
            const Entry rightEntry = pop();
            const Entry leftEntry = pop();
            // Both sides are always looked at, so errors of either show.
            const double left = valueOf(leftEntry);
            const double right = valueOf(rightEntry);
            double r;
            switch (step.kind) {
            case lf::Plus: r = left + right; break;
            case lf::Minus: r = left - right; break;
            case lf::Star: r = left * right; break;
            case lf::Slash: r = left / right; break;
            case lf::Percent: r = std::fmod(left, right); break;
            case lf::LtOp: r = left < right; break;
            case lf::GtOp: r = left > right; break;
            case lf::LeOp: r = left <= right; break;
            case lf::GeOp: r = left >= right; break;
            case lf::EqOp: r = left == right; break;
            case lf::NeOp: r = left != right; break;
            case lf::LogicalAnd: r = left != 0.0 && right != 0.0; break;
            case lf::LogicalOr: r = left != 0.0 || right != 0.0; break;
            case lf::And: r = double(formulaToInt64(left) & formulaToInt64(right)); break;
            case lf::BitOr: r = double(formulaToInt64(left) | formulaToInt64(right)); break;
            case lf::Xor: r = double(formulaToInt64(left) ^ formulaToInt64(right)); break;
            case lf::ShiftLeft: r = formulaShift(left, right, true); break;
            case lf::ShiftRight: r = formulaShift(left, right, false); break;
            default: throw FormulaA2LVMException(orvo::translate(L"Invalid program"));
            }
            m_stack.push_back(Entry::ofNumber(r));
        }
        }
    }
    if (m_stack.empty())
        return std::numeric_limits<double>::quiet_NaN();
    return valueOf(m_stack.back());
}

FormulaA2LVM& FormulaA2LVMHolder::get()
{
    if (!m_machine)
        m_machine = std::make_unique<FormulaA2LVM>();
    return *m_machine;
}

double FormulaA2LVMHolder::run()
{
    return m_machine ? m_machine->run() : std::numeric_limits<double>::quiet_NaN();
}

} // namespace orvocom
