#pragma once
// The small arithmetic evaluator of conversion templates: + - * / (also the word "mult"), unary
// minus, brackets ("(" or "{"), decimal and "$" hexadecimal numbers; every name stands for the
// one variable. Text after ";" is ignored.

namespace orvo {

/// False on a malformed text (missing operands, two values without an operator, an unknown
/// character); result is 0 then. Hexadecimal numbers are accumulated in single precision, so
/// "$FFFFFFFF" is 4294967296.
bool evaluateExpression(double& result, const char* text, double variable);

} // namespace orvo
