#include "orvo/orvo_evaluateexpression.h"

#include <cstdlib>
#include <vector>

namespace orvo {

namespace {

enum Op : int {
    UnaryMinus = 0,
    Plus = 1,
    Minus = 2,
    Times = 3,
    Divide = 4,
    Open = 5,
    Close = 6,
};

constexpr int kPrecedence[] = {3, 1, 1, 2, 2, 4, 0};

bool isSpace(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '_';
}
int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool convertNumber(const char* text, double& value)
{
    while (*text == ' ')
        ++text;
    if (*text == '\0')
        return false;
    if (*text == '$') {
        ++text;
        if (hexValue(*text) < 0)
            return false;
        // Single precision on purpose: stored templates were computed this way.
        float v = 0.0f;
        for (int d; (d = hexValue(*text)) >= 0; ++text)
            v = v * 16.0f + float(d);
        value = double(v);
        return true;
    }
    const char* p = text;
    if (*p == '-')
        ++p;
    if (!isDigit(*p))
        return false;
    value = std::strtod(text, nullptr);
    return true;
}

class Evaluator
{
public:
    explicit Evaluator(double variable) : m_variable(variable) {}

    bool run(const char* text)
    {
        const char* p = text;
        for (;;) {
            while (isSpace(*p))
                ++p;
            const char c = *p;
            if (c == '\0' || c == ';')
                return finish();
            if (c == '(' || c == '{') {
                ++p;
                if (!push(Open))
                    return false;
            } else if (c == ')' || c == '}') {
                ++p;
                if (!push(Close))
                    return false;
            } else if (c == '+') {
                ++p;
                if (m_operand && !push(Plus))
                    return false;
            } else if (c == '-') {
                ++p;
                if (!push(m_operand ? Minus : UnaryMinus))
                    return false;
            } else if (c == '*' || c == '/') {
                ++p;
                if (!m_operand || !push(c == '*' ? Times : Divide))
                    return false;
            } else if (c == '$' || isDigit(c)) {
                const char* start = p;
                if (c == '$') {
                    for (++p; hexValue(*p) >= 0; ++p) {
                    }
                } else {
                    while (isDigit(*p))
                        ++p;
                    if (*p == '.')
                        for (++p; isDigit(*p); ++p) {
                        }
                }
                double value = 0.0;
                if (!convertNumber(start, value))
                    return false;
                m_values.push_back(value);
                m_operand = true;
            } else if (isWordChar(c)) {
                const char* start = p;
                while (isWordChar(*p))
                    ++p;
                const bool mult = p - start == 4 && start[0] == 'm' && start[1] == 'u' && start[2] == 'l' && start[3] == 't';
                if (mult) {
                    if (!m_operand || !push(Times))
                        return false;
                } else {
                    m_values.push_back(m_variable);
                    m_operand = true;
                }
            } else {
                return false; // neither a token nor a space
            }
        }
    }

    double result() const
    {
        return m_values.front();
    }

private:
    bool push(Op op)
    {
        m_operand = false;
        while (!m_ops.empty() && kPrecedence[m_ops.back()] >= kPrecedence[op]) {
            if (m_ops.back() == Open) {
                if (op != Close)
                    break;
                m_ops.pop_back();
                m_operand = true; // the bracket's content counts as an operand
                return true;
            }
            const Op top = m_ops.back();
            m_ops.pop_back();
            if (!apply(top))
                return false;
        }
        m_ops.push_back(op);
        return true;
    }

    bool apply(Op op)
    {
        if (op == Open || op == Close)
            return true;
        if (op == UnaryMinus) {
            if (m_values.empty())
                return false;
            m_values.back() = -m_values.back();
            return true;
        }
        if (m_values.size() < 2)
            return false;
        const double x = m_values.back();
        m_values.pop_back();
        double& t = m_values.back();
        switch (op) {
        case Plus:
            t = t + x;
            break;
        case Minus:
            t = t - x;
            break;
        case Times:
            t = t * x;
            break;
        default:
            t = t / x;
            break;
        }
        return true;
    }

    bool finish()
    {
        while (!m_ops.empty()) {
            const Op top = m_ops.back();
            m_ops.pop_back();
            if (!apply(top))
                return false;
        }
        return m_values.size() == 1;
    }

    double m_variable;
    std::vector<double> m_values;
    std::vector<Op> m_ops;
    bool m_operand = false;
};

} // namespace

bool evaluateExpression(double& result, const char* text, double variable)
{
    result = 0.0;
    if (!text)
        return false;
    Evaluator e(variable);
    if (!e.run(text))
        return false;
    result = e.result();
    return true;
}

} // namespace orvo
