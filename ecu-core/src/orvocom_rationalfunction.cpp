#include "orvocom/orvocom_rationalfunction.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom_datafilevalue.h"

#include <cmath>
#include <limits>

namespace orvocom {

namespace {

constexpr std::uint16_t FullFormTid = 288;
constexpr std::uint16_t ScaleVid = 1011;
constexpr std::uint16_t OffsetVid = 1012;
constexpr std::uint16_t ReciprocalVid = 1142;
constexpr std::uint16_t AVid = 12012;
constexpr std::uint16_t BVid = 12011;
constexpr std::uint16_t CVid = 12015;
constexpr std::uint16_t DVid = 12014;

// The term "p * x + q" with the sign of q written out; q alone when p is 0.
orvo::String term(const Var& p, const Var& q)
{
    if (p == 0)
        return q.toString();
    orvo::String text = p.toString() + L" * x";
    if (q == 0)
        return text;
    if (q < Var::fromInt32(0))
        return text + L" - " + negate(q).toString();
    return text + L" + " + q.toString();
}

} // namespace

RationalFunction::RationalFunction()
    : a(Var::fromDouble(1.0)), b(Var::fromDouble(0.0)), c(Var::fromDouble(0.0)), d(Var::fromDouble(1.0))
{
}

RationalFunction::RationalFunction(double scale, double offset)
    : a(Var::fromDouble(scale)), b(Var::fromDouble(offset)), c(Var::fromDouble(0.0)), d(Var::fromDouble(1.0))
{
}

RationalFunction RationalFunction::fromLinear(const Var& m, const Var& o)
{
    return RationalFunction(m, o, Var::fromDouble(0.0), Var::fromDouble(1.0));
}

RationalFunction RationalFunction::fromReciprocal(const Var& m, const Var& o)
{
    return RationalFunction(Var::fromDouble(0.0), m, Var::fromDouble(1.0), o);
}

Var RationalFunction::evaluate(const Var& x) const
{
    const Var den = c * x + d;
    if (den == 0)
        return Var::fromDouble(std::numeric_limits<double>::infinity());
    const Var num = a * x + b;
    return den == 1 ? num : num / den;
}

Var RationalFunction::evaluateInverse(const Var& x) const
{
    if (isIdentity())
        return x;
    return RationalFunction(d, negate(b), negate(c), a).evaluate(x);
}

RationalFunction RationalFunction::compose(const RationalFunction& g) const
{
    if (isIdentity())
        return g;
    if (g.isIdentity())
        return *this;
    return RationalFunction(a * g.a + b * g.c, a * g.b + b * g.d, c * g.a + d * g.c, c * g.b + d * g.d);
}

bool RationalFunction::isIdentity() const
{
    return a == 1 && b == 0 && c == 0 && d == 1;
}

bool RationalFunction::isLinear() const
{
    return c == 0 && d == 1;
}

bool RationalFunction::isReciprocalForm() const
{
    return c == 1 && d == 0;
}

bool RationalFunction::gradient(double& slope) const
{
    if (!(c == 0) || d == 0)
        return false;
    const double s = a.toDouble() / d.toDouble();
    if (!std::isfinite(s))
        return false;
    slope = s;
    return true;
}

orvo::String RationalFunction::toText() const
{
    if (isLinear())
        return term(a, b);
    const bool parenthesise = !(a == 0);
    orvo::String text;
    if (parenthesise)
        text = L"(" + term(a, b) + L") / ";
    else
        text = term(a, b) + L" / ";
    const orvo::String denominator = term(c, d);
    return text + (c == 0 ? denominator : L"(" + denominator + L")");
}

} // namespace orvocom

namespace orvocom {

void RationalFunction::readDataFile(CV5_Item* node)
{
    auto number = [node](std::uint16_t vid, double absent) {
        return Var::fromDouble(datafile::read<double>(node, vid).value_or(absent));
    };
    if (CV5_getTid(node, nullptr) == FullFormTid || datafile::has(node, BVid)) {
        a = number(AVid, 1.0);
        b = number(BVid, 0.0);
        c = number(CVid, 0.0);
        d = number(DVid, 1.0);
        return;
    }
    const Var s = number(ScaleVid, 1.0);
    const Var o = number(OffsetVid, 0.0);
    if (datafile::read<std::uint8_t>(node, ReciprocalVid).value_or(0) != 0) {
        // o + s / x.
        a = o;
        b = s;
        c = Var::fromDouble(1.0);
        d = Var::fromDouble(0.0);
    } else {
        a = s;
        b = o;
        c = Var::fromDouble(0.0);
        d = Var::fromDouble(1.0);
    }
}

void RationalFunction::writeDataFile(CV5_Item* node) const
{
    if (CV5_getTid(node, nullptr) != FullFormTid && isLinearOrReciprocal()) {
        // A full form left from an earlier write would win when the node is read again.
        for (std::uint16_t vid : {AVid, BVid, CVid, DVid})
            CV5_deleteValue(node, vid);
        if (isLinear()) {
            CV5_deleteValue(node, ReciprocalVid);
            Corvane5::setValueDouble(node, ScaleVid, a.toDouble());
            Corvane5::setValueDouble(node, OffsetVid, b.toDouble());
            return;
        }
        if (d.toDouble() != 0.0 || c.toDouble() != 1.0)
            throw orvo::Exception(orvo::translate("RationalFunction::writeCorvaneLinear can't extract offset"));
        Corvane5::setValue8(node, ReciprocalVid, 1);
        Corvane5::setValueDouble(node, ScaleVid, b.toDouble());
        Corvane5::setValueDouble(node, OffsetVid, a.toDouble());
        return;
    }
    Corvane5::setValueDouble(node, AVid, a.toDouble());
    Corvane5::setValueDouble(node, BVid, b.toDouble());
    Corvane5::setValueDouble(node, CVid, c.toDouble());
    Corvane5::setValueDouble(node, DVid, d.toDouble());
}

} // namespace orvocom
