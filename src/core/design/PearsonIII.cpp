#include "design/PearsonIII.h"

#include "design/SampleMoments.h"

#include <cmath>
#include <functional>
#include <limits>

namespace Compilation {

namespace {

// Series of P(a, x), good for x < a + 1.
double gammaPSeries(double a, double x)
{
    double term = 1 / a;
    double sum = term;
    for (int k = 1; k < 100000; ++k) {
        term *= x / (a + k);
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * 1e-16)
            break;
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Continued fraction of Q(a, x), good for x ≥ a + 1 (modified Lentz).
double gammaQFraction(double a, double x)
{
    const double tiny = 1e-300;
    double b = x + 1 - a;
    double c = 1 / tiny;
    double d = 1 / b;
    double h = d;
    for (int i = 1; i < 100000; ++i) {
        const double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) < 1e-16)
            break;
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

// Golden-section minimum of f on [lo, hi].
double goldenMinimum(const std::function<double(double)> &f, double lo, double hi, double tolerance)
{
    const double r = (std::sqrt(5.0) - 1) / 2;
    double x1 = hi - r * (hi - lo);
    double x2 = lo + r * (hi - lo);
    double f1 = f(x1);
    double f2 = f(x2);
    while (hi - lo > tolerance) {
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - r * (hi - lo);
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + r * (hi - lo);
            f2 = f(x2);
        }
    }
    return (lo + hi) / 2;
}

struct EmpiricalPoints {
    QList<double> values; // descending
    QList<double> p;      // exceedance of each
    double mean = 0;
};

EmpiricalPoints empiricalPoints(const QList<double> &sample, PlottingPosition position)
{
    EmpiricalPoints e;
    e.values = sortedDescending(sample);
    const int n = int(e.values.size());
    for (int m = 1; m <= n; ++m)
        e.p.append(exceedance(m, n, position));
    e.mean = sampleMoments(sample).mean;
    return e;
}

double squaredDeviation(const EmpiricalPoints &e, double cv, double cs)
{
    double s = 0;
    for (int i = 0; i < e.values.size(); ++i) {
        const double d = e.mean * (1 + cv * pearsonFrequencyFactor(e.p[i], cs)) - e.values[i];
        s += d * d;
    }
    return s;
}

// The Cv that fits best for a given Cs (least squares, the mean held).
double bestCv(const EmpiricalPoints &e, double cs)
{
    double num = 0;
    double den = 0;
    for (int i = 0; i < e.values.size(); ++i) {
        const double phi = pearsonFrequencyFactor(e.p[i], cs);
        num += (e.values[i] - e.mean) * phi;
        den += phi * phi;
    }
    return den > 0 ? num / (e.mean * den) : 0;
}

} // namespace

double normalUpperQuantile(double p)
{
    // Acklam's rational approximation of the lower quantile at 1 − p, then one Halley step.
    static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02, -2.759285104469687e+02,
                               1.383577518672690e+02, -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                               6.680131188771972e+01, -1.328068155288572e+01};
    static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                               -2.549732539343734e+00, 4.374664141464968e+00, 2.938163982698783e+00};
    static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                               3.754408661907416e+00};
    const double q = 1 - p; // lower probability
    double x;
    if (q < 0.02425) {
        const double r = std::sqrt(-2 * std::log(q));
        x = (((((c[0] * r + c[1]) * r + c[2]) * r + c[3]) * r + c[4]) * r + c[5]) /
            ((((d[0] * r + d[1]) * r + d[2]) * r + d[3]) * r + 1);
    } else if (q > 1 - 0.02425) {
        const double r = std::sqrt(-2 * std::log(p));
        x = -(((((c[0] * r + c[1]) * r + c[2]) * r + c[3]) * r + c[4]) * r + c[5]) /
            ((((d[0] * r + d[1]) * r + d[2]) * r + d[3]) * r + 1);
    } else {
        const double s = q - 0.5;
        const double r = s * s;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * s /
            (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    }
    // Halley refinement on the upper tail 0.5·erfc(x/√2) = p.
    const double e = 0.5 * std::erfc(x / std::sqrt(2.0)) - p;
    const double u = -e * std::sqrt(2 * 3.141592653589793) * std::exp(x * x / 2);
    x = x - u / (1 + x * u / 2);
    return x;
}

double gammaP(double a, double x)
{
    if (x <= 0)
        return 0;
    return x < a + 1 ? gammaPSeries(a, x) : 1 - gammaQFraction(a, x);
}

double gammaQ(double a, double x)
{
    if (x <= 0)
        return 1;
    return x < a + 1 ? 1 - gammaPSeries(a, x) : gammaQFraction(a, x);
}

double gammaUpperQuantile(double a, double p)
{
    // Wilson–Hilferty start, then Newton on Q(a, x) − p kept inside a bracket.
    const double z = normalUpperQuantile(p);
    double x = a * std::pow(1 - 1 / (9 * a) + z / (3 * std::sqrt(a)), 3);
    if (!(x > 0))
        x = std::pow(p * std::tgamma(a + 1), 1 / a); // small a: Q ≈ 1 − x^a/Γ(a+1)
    if (!(x > 0) || !std::isfinite(x))
        x = a;
    double lo = 0;
    double hi = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 200; ++i) {
        const double f = gammaQ(a, x) - p; // falls as x grows
        if (f > 0)
            lo = x;
        else
            hi = x;
        const double density = std::exp((a - 1) * std::log(x) - x - std::lgamma(a));
        double next = density > 0 ? x + f / density : x;
        if (!(next > lo && next < hi))
            next = std::isfinite(hi) ? (lo + hi) / 2 : 2 * x;
        if (std::fabs(next - x) <= 1e-14 * std::max(1.0, x))
            return next;
        x = next;
    }
    return x;
}

double pearsonFrequencyFactor(double p, double cs)
{
    if (std::fabs(cs) < 1e-4)
        return normalUpperQuantile(p);
    if (cs < 0)
        return -pearsonFrequencyFactor(1 - p, -cs);
    const double shape = 4 / (cs * cs);
    return cs / 2 * gammaUpperQuantile(shape, p) - 2 / cs;
}

double PearsonIIIFit::atExceedance(double p) const
{
    return mean * modulus(p);
}

PearsonIIIFit fitPearsonMoments(const QList<double> &sample)
{
    const SampleMoments m = sampleMoments(sample);
    PearsonIIIFit fit;
    fit.mean = m.mean;
    const int n = m.n;
    double s2 = 0;
    double s3 = 0;
    for (double x : sample) {
        const double k = x / m.mean - 1;
        s2 += k * k;
        s3 += k * k * k;
    }
    fit.cv = std::sqrt(s2 / (n - 1));
    fit.cs = fit.cv > 0 && n > 3 ? s3 / ((n - 3) * fit.cv * fit.cv * fit.cv) : 0;
    return fit;
}

PearsonIIIFit fitPearsonCurve(const QList<double> &sample, PlottingPosition position, double csOverCv)
{
    const EmpiricalPoints e = empiricalPoints(sample, position);
    PearsonIIIFit fit;
    fit.mean = e.mean;
    if (csOverCv > 0) {
        auto cost = [&](double cv) { return squaredDeviation(e, cv, csOverCv * cv); };
        double best = 0.02;
        double bestCost = cost(best);
        for (double cv = 0.04; cv <= 3.0; cv += 0.02) {
            const double c = cost(cv);
            if (c < bestCost) {
                bestCost = c;
                best = cv;
            }
        }
        fit.cv = goldenMinimum(cost, std::max(0.005, best - 0.02), best + 0.02, 1e-7);
        fit.cs = csOverCv * fit.cv;
        return fit;
    }
    auto cost = [&](double cs) { return squaredDeviation(e, bestCv(e, cs), cs); };
    double best = 0.1;
    double bestCost = cost(best);
    for (double cs = 0.2; cs <= 6.0 + 1e-9; cs += 0.1) {
        const double c = cost(cs);
        if (c < bestCost) {
            bestCost = c;
            best = cs;
        }
    }
    fit.cs = goldenMinimum(cost, std::max(0.05, best - 0.1), std::min(6.0, best + 0.1), 1e-6);
    fit.cv = bestCv(e, fit.cs);
    return fit;
}

} // namespace Compilation
