#include "orvo/orvo_firkernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

using orvo::FirKernel;

double sum(const std::vector<double>& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0);
}

// The kernel's gain at a frequency (cycles per sample), from its discrete-time Fourier transform.
double gain(const std::vector<double>& h, double f)
{
    std::complex<double> s = 0.0;
    for (std::size_t k = 0; k < h.size(); ++k)
        s += h[k] * std::polar(1.0, -2.0 * std::numbers::pi * f * double(k));
    return std::abs(s);
}

// Window coefficients of length 12 as published with numpy's window functions (8 digits).
TEST(FirKernel, WindowsMatchPublishedCoefficients)
{
    struct Case
    {
        const char* name;
        orvo::FirWindow window;
        double published[12];
    };
    const Case cases[] = {
        {"Hamming",
         orvo::hammingWindow,
         {0.08, 0.15302337, 0.34890909, 0.60546483, 0.84123594, 0.98136677, 0.98136677, 0.84123594, 0.60546483,
          0.34890909, 0.15302337, 0.08}},
        {"Hann",
         orvo::hannWindow,
         {0.0, 0.07937323, 0.29229249, 0.57115742, 0.82743037, 0.97974649, 0.97974649, 0.82743037, 0.57115742,
          0.29229249, 0.07937323, 0.0}},
        {"Blackman",
         orvo::blackmanWindow,
         {-1.38777878e-17, 3.26064346e-02, 1.59903635e-01, 4.14397981e-01, 7.36045180e-01, 9.67046769e-01,
          9.67046769e-01, 7.36045180e-01, 4.14397981e-01, 1.59903635e-01, 3.26064346e-02, -1.38777878e-17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double w[12];
        c.window(w, 12);
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(w[i], c.published[i], 6e-9) << i;
        double one = 0.0;
        c.window(&one, 1);
        EXPECT_EQ(one, 1.0) << "a single value needs no taper";
    }
}

TEST(FirKernel, AveragesAndGaussians)
{
    FirKernel k;
    k.movingAverage(5);
    EXPECT_EQ(k.coefficients, std::vector<double>(5, 0.2));
    k.movingAverage(0);
    EXPECT_TRUE(k.coefficients.empty());
    k.movingAverage(-3);
    EXPECT_TRUE(k.coefficients.empty());

    k.gaussian(1);
    EXPECT_EQ(k.coefficients, std::vector<double>{1.0});
    k.gaussian(7); // sigma 1: exp(-d*d/2) for d = -3..3, normalized
    ASSERT_EQ(k.coefficients.size(), 7u);
    double norm = 0.0;
    for (int d = -3; d <= 3; ++d)
        norm += std::exp(-0.5 * d * d);
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(k.coefficients[std::size_t(i)], std::exp(-0.5 * (i - 3) * (i - 3)) / norm, 1e-15) << i;
    k.gaussian(6); // d runs from -3, so the peak is at index 3 and the kernel is not symmetric
    EXPECT_GT(k.coefficients[3], k.coefficients[2]);
    EXPECT_LT(k.coefficients[0], k.coefficients[5]) << "d runs from -3 to 2";
    EXPECT_NEAR(sum(k.coefficients), 1.0, 1e-15);
    EXPECT_EQ(k.f1, 0.0);
    EXPECT_EQ(k.f2, 0.0);
}

// Each kernel passes and stops what its name says, at its edges and far from them.
TEST(FirKernel, WindowedSincKernelsPassAndStopTheirBands)
{
    const int n = 101;
    FirKernel low, high, stop, pass;
    low.lowPass(n, 0.1);
    high.highPass(n, 0.1);
    stop.bandStop(n, 0.1, 0.3);
    pass.bandPass(n, 0.1, 0.3);
    EXPECT_EQ(low.f1, 0.1);
    EXPECT_EQ(low.f2, 0.1);
    EXPECT_EQ(pass.f1, 0.1);
    EXPECT_EQ(pass.f2, 0.3);

    EXPECT_NEAR(sum(low.coefficients), 1.0, 1e-12);
    EXPECT_NEAR(sum(high.coefficients), 0.0, 1e-12);
    EXPECT_NEAR(high.coefficients[50], 1.0 - low.coefficients[50], 1e-15);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(pass.coefficients[std::size_t(i)], pass.coefficients[std::size_t(n - 1 - i)], 1e-15) << i;

    struct Case
    {
        const char* name;
        const FirKernel* kernel;
        double f;
        double want;
    };
    const Case cases[] = {
        {"low-pass at DC", &low, 0.0, 1.0},      {"low-pass in its band", &low, 0.05, 1.0},
        {"low-pass above", &low, 0.2, 0.0},      {"low-pass at Nyquist", &low, 0.5, 0.0},
        {"high-pass at DC", &high, 0.0, 0.0},    {"high-pass above", &high, 0.2, 1.0},
        {"band-stop below", &stop, 0.02, 1.0},   {"band-stop inside", &stop, 0.2, 0.0},
        {"band-stop above", &stop, 0.45, 1.0},   {"band-pass below", &pass, 0.02, 0.0},
        {"band-pass inside", &pass, 0.2, 1.0},   {"band-pass above", &pass, 0.45, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(gain(c.kernel->coefficients, c.f), c.want, 2e-3);
    }
    // At the cut-off a windowed sinc passes half the amplitude.
    EXPECT_NEAR(gain(low.coefficients, 0.1), 0.5, 0.01);

    std::vector<double> free(n);
    EXPECT_EQ(orvo::bandPassKernel(free.data(), n, 0.1, 0.3), 50);
    EXPECT_EQ(free, pass.coefficients);

    FirKernel none;
    none.lowPass(0, 0.1);
    none.highPass(0, 0.1);
    none.bandPass(0, 0.1, 0.2);
    EXPECT_TRUE(none.coefficients.empty());
    orvo::normalizeKernel(nullptr, 0);
}

// The smoothing filter's kernel: Hann window, length 2r + 1, cut-off 0.5 - 0.5 s.
TEST(FirKernel, HannSmoothingKernel)
{
    const int radius = 4;
    const double strength = 0.6;
    std::vector<double> k(2 * radius + 1);
    orvo::windowedSinc(k.data(), int(k.size()), 0.5 - 0.5 * strength, orvo::hannWindow);
    EXPECT_NEAR(sum(k), 1.0, 1e-15);
    EXPECT_EQ(k.front(), 0.0) << "the Hann window's ends are zero";
    EXPECT_EQ(k.back(), 0.0);
    std::vector<double> sinc(k.size());
    orvo::sincKernel(sinc.data(), int(sinc.size()), 0.2);
    EXPECT_DOUBLE_EQ(sinc[4], 0.4) << "2 fc at the centre";
    EXPECT_NEAR(sinc[5], std::sin(2.0 * std::numbers::pi * 0.2) / std::numbers::pi, 1e-15);
}

} // namespace
