#include "orvo/orvo_firkernel.h"

#include <cmath>
#include <numbers>

namespace orvo {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kInverseSqrtTwoPi = 0.3989422804014327;

template <class F>
void fillWindow(double* values, int n, F at)
{
    if (n == 1) {
        values[0] = 1.0; // the formulas divide by n - 1
        return;
    }
    for (int i = 0; i < n; ++i)
        values[i] = at(2.0 * kPi * i / (n - 1));
}

} // namespace

void blackmanWindow(double* values, int n)
{
    fillWindow(values, n, [](double a) { return 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2.0 * a); });
}

void hannWindow(double* values, int n)
{
    fillWindow(values, n, [](double a) { return (1.0 - std::cos(a)) * 0.5; });
}

void hammingWindow(double* values, int n)
{
    fillWindow(values, n, [](double a) { return 0.54 - 0.46 * std::cos(a); });
}

void sincKernel(double* values, int n, double fc)
{
    const double m = (n - 1) * 0.5;
    for (int i = 0; i < n; ++i) {
        const double d = i - m;
        values[i] = d == 0.0 ? 2.0 * fc : std::sin(2.0 * kPi * fc * d) / (kPi * d);
    }
}

void normalizeKernel(double* values, int n)
{
    if (n <= 0)
        return;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    for (int i = 0; i < n; ++i)
        values[i] /= sum;
}

void windowedSinc(double* values, int n, double fc, FirWindow window)
{
    if (n <= 0)
        return;
    std::vector<double> w(static_cast<std::size_t>(n));
    sincKernel(values, n, fc);
    window(w.data(), n);
    for (int i = 0; i < n; ++i)
        values[i] *= w[static_cast<std::size_t>(i)];
    normalizeKernel(values, n);
}

int bandPassKernel(double* values, int n, double fLow, double fHigh)
{
    FirKernel k;
    k.bandPass(n, fLow, fHigh);
    for (int i = 0; i < n; ++i)
        values[i] = k.coefficients[static_cast<std::size_t>(i)];
    return (n - 1) / 2;
}

void FirKernel::prepare(int n, double first, double second)
{
    f1 = first;
    f2 = second;
    coefficients.assign(n > 0 ? static_cast<std::size_t>(n) : 0, 0.0);
}

void FirKernel::movingAverage(int n)
{
    prepare(n, 0.0, 0.0);
    for (double& c : coefficients)
        c = 1.0 / n;
}

void FirKernel::gaussian(int n)
{
    prepare(n, 0.0, 0.0);
    if (n <= 0)
        return;
    const int half = n / 2;
    double sigma = half / 3.0;
    if (!(sigma > 0.0))
        sigma = std::ldexp(1.0, -52);
    for (int k = 0; k < n; ++k) {
        const double d = -half + k; // an even length sits one step off centre
        coefficients[static_cast<std::size_t>(k)] = kInverseSqrtTwoPi / sigma * std::exp(-0.5 * (d / sigma) * (d / sigma));
    }
    normalizeKernel(coefficients.data(), n);
}

void FirKernel::lowPass(int n, double fc)
{
    prepare(n, fc, fc);
    windowedSinc(coefficients.data(), n, fc, blackmanWindow);
}

void FirKernel::highPass(int n, double fc)
{
    lowPass(n, fc);
    if (n <= 0)
        return;
    for (double& c : coefficients)
        c = -c;
    coefficients[static_cast<std::size_t>(n / 2)] += 1.0;
}

void FirKernel::bandStop(int n, double fLow, double fHigh)
{
    FirKernel low;
    FirKernel high;
    low.lowPass(n, fLow);
    high.highPass(n, fHigh);
    prepare(n, fLow, fHigh);
    for (std::size_t i = 0; i < coefficients.size(); ++i)
        coefficients[i] = low.coefficients[i] + high.coefficients[i];
    normalizeKernel(coefficients.data(), n);
}

void FirKernel::bandPass(int n, double fLow, double fHigh)
{
    bandStop(n, fLow, fHigh);
    if (n <= 0)
        return;
    for (double& c : coefficients)
        c = -c;
    coefficients[static_cast<std::size_t>((n - 1) / 2)] += 1.0;
}

} // namespace orvo
