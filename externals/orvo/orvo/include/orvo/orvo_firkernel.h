#pragma once
// Coefficient sets of finite-impulse-response filters: moving average, Gaussian and windowed-sinc
// low-pass, high-pass, band-stop and band-pass kernels. Frequencies are fractions of the sampling
// rate (0 to 0.5); callers convolve their data with the coefficients themselves.

#include <vector>

namespace orvo {

/// Fills values[0..n) with a window; a length of 1 gives the single value 1.
using FirWindow = void (*)(double* values, int n);

void blackmanWindow(double* values, int n);
void hannWindow(double* values, int n);
void hammingWindow(double* values, int n);
/// sin(2 pi fc (i - m)) / (pi (i - m)) around m = (n - 1) / 2, and 2 fc at m itself.
void sincKernel(double* values, int n, double fc);
/// The sinc kernel times the window, normalized.
void windowedSinc(double* values, int n, double fc, FirWindow window);
/// Divides by the sum of all values.
void normalizeKernel(double* values, int n);
/// The band-pass kernel of FirKernel::bandPass into the caller's array; returns its centre (n - 1) / 2.
int bandPassKernel(double* values, int n, double fLow, double fHigh);

class FirKernel
{
public:
    /// Each sets f1 and f2 and sizes the coefficients to n (none for n <= 0) first.
    void movingAverage(int n);
    void gaussian(int n);
    /// Windowed sinc with the Blackman window; its coefficients sum to 1.
    void lowPass(int n, double fc);
    /// The low-pass kernel spectrally inverted; its coefficients sum to 0.
    void highPass(int n, double fc);
    void bandStop(int n, double fLow, double fHigh);
    void bandPass(int n, double fLow, double fHigh);

    double f1 = 0.0;
    double f2 = 0.0;
    std::vector<double> coefficients;

private:
    void prepare(int n, double first, double second);
};

} // namespace orvo
