#pragma once
// Typed arithmetic on orvocom::Var: the operand types pick double, float or 64-bit integer
// arithmetic (signed when either operand is signed).

#include <cstdint>

#include "orvo/orvocom_var.h"

namespace orvocom {

constexpr bool isFloatingType(std::uint32_t type) { return (type & 0x40) != 0; }
constexpr bool isSignedType(std::uint32_t type) { return (type & 0x80) != 0; }

/// Doubles as they are, floats and halves widened, integers as 64-bit (signed by type code).
double toDouble(const Var& v);
float halfToFloat(std::uint16_t bits);
std::uint16_t floatToHalf(float value);

Var operator+(const Var& a, const Var& b);
Var operator-(const Var& a, const Var& b);
Var operator*(const Var& a, const Var& b);
/// An integer quotient keeps the dividend's type code; division by zero gives 0 instead of faulting.
Var operator/(const Var& a, const Var& b);
bool operator<(const Var& a, const Var& b);
bool operator>(const Var& a, const Var& b);
/// Same type: floating by value (NaN equals nothing), others by payload. Mixed: numerically when
/// either is floating, else by 64-bit payload (so int8 -1 equals int64 -1, not uint32 0xFFFFFFFF).
bool operator==(const Var& a, const Var& b);

/// a + (b - a) * t; in 64-bit integers when neither is floating and one is wider than 4 bytes.
Var interpolate(const Var& a, const Var& b, double t);
/// (x - a) / (b - a), the inverse of interpolate; 0 when b equals a.
double fraction(const Var& x, const Var& a, const Var& b);

/// Floating types flip their sign bit; unsigned integer types become the signed type of their size.
Var negate(const Var& v);

/// Arithmetic shift for signed types, logical otherwise; floating values are left alone.
Var shiftRight(const Var& v, unsigned bits);
Var shiftLeft(const Var& v, unsigned bits);

/// Saturates to the target type's range; NaN into an integer type gives the undefined value.
Var convertTo(const Var& v, std::uint32_t type);

/// Nearest whole number with halves away from zero; halves become floats, integers stay.
Var converterRound(const Var& v);

} // namespace orvocom
