// Formulas of conversion templates as users write them: any text evaluates or fails cleanly,
// and a failure leaves 0.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "orvo/orvo_evaluateexpression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size); // NUL-terminated copy
    double result = 1.0;
    if (!orvo::evaluateExpression(result, text.c_str(), 3.0) && result != 0.0)
        std::abort();
    return 0;
}
