#include "design/FormulaFit.h"

#include "base/CoreError.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace Compilation {

namespace {

constexpr double bMax = 60;
constexpr double nMax = 1.5;

struct Point {
    double L; // lg P
    double t;
    double i;
    double weight; // 1, or 1/i for relative residuals
};

// Solves the K×K system a·x = r by Gaussian elimination with partial pivoting; false
// when it is singular.
template <int K>
bool solve(std::array<std::array<double, K>, K> a, std::array<double, K> r, std::array<double, K> &x)
{
    for (int c = 0; c < K; ++c) {
        int pivot = c;
        for (int k = c + 1; k < K; ++k)
            if (std::fabs(a[k][c]) > std::fabs(a[pivot][c]))
                pivot = k;
        if (!(std::fabs(a[pivot][c]) > 0))
            return false;
        std::swap(a[c], a[pivot]);
        std::swap(r[c], r[pivot]);
        for (int k = c + 1; k < K; ++k) {
            const double f = a[k][c] / a[c][c];
            for (int j = c; j < K; ++j)
                a[k][j] -= f * a[c][j];
            r[k] -= f * r[c];
        }
    }
    for (int c = K - 1; c >= 0; --c) {
        double s = r[c];
        for (int j = c + 1; j < K; ++j)
            s -= a[c][j] * x[j];
        x[c] = s / a[c][c];
    }
    for (double v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Levenberg–Marquardt on the weighted residuals of `model`, which gives the value and
// the gradient at a point; `keep` moves a trial point back inside the bounds.
template <int K>
void levenbergMarquardt(const std::vector<Point> &points, std::array<double, K> &x,
                        const std::function<double(const std::array<double, K> &, const Point &, std::array<double, K> &)> &model,
                        const std::function<void(std::array<double, K> &)> &keep)
{
    auto cost = [&](const std::array<double, K> &p) {
        std::array<double, K> g;
        double s = 0;
        for (const Point &pt : points) {
            const double r = (model(p, pt, g) - pt.i) * pt.weight;
            s += r * r;
        }
        return s;
    };
    // The normal equations JᵀJ·step = −Jᵀr at a point.
    auto normal = [&](const std::array<double, K> &at, std::array<std::array<double, K>, K> &jtj,
                      std::array<double, K> &jtr) {
        jtj = {};
        jtr = {};
        for (const Point &pt : points) {
            std::array<double, K> g;
            const double r = (model(at, pt, g) - pt.i) * pt.weight;
            for (int a = 0; a < K; ++a)
                g[a] *= pt.weight;
            for (int a = 0; a < K; ++a) {
                jtr[a] -= g[a] * r;
                for (int b = 0; b < K; ++b)
                    jtj[a][b] += g[a] * g[b];
            }
        }
    };
    auto relativeChange = [](const std::array<double, K> &from, const std::array<double, K> &to) {
        double change = 0;
        for (int a = 0; a < K; ++a)
            change = std::max(change, std::fabs(to[a] - from[a]) / std::max(1e-12, std::fabs(from[a])));
        return change;
    };
    double current = cost(x);
    double lambda = 1e-3;
    for (int iter = 0; iter < 500; ++iter) {
        std::array<std::array<double, K>, K> jtj;
        std::array<double, K> jtr;
        normal(x, jtj, jtr);
        bool improved = false;
        while (lambda < 1e16) {
            auto damped = jtj;
            for (int a = 0; a < K; ++a)
                damped[a][a] += lambda * (jtj[a][a] > 0 ? jtj[a][a] : 1);
            std::array<double, K> step;
            if (!solve<K>(damped, jtr, step)) {
                lambda *= 10;
                continue;
            }
            std::array<double, K> trial = x;
            for (int a = 0; a < K; ++a)
                trial[a] += step[a];
            keep(trial);
            const double c = cost(trial);
            if (c < current) {
                const double change = relativeChange(x, trial);
                x = trial;
                const double previous = current;
                current = c;
                lambda = std::max(lambda / 10, 1e-12);
                improved = (change >= 1e-13 && previous - current > 1e-15 * previous);
                break;
            }
            lambda *= 10;
        }
        if (!improved)
            break;
    }
    // Near the minimum the cost changes by less than its own rounding, so the damped
    // steps end with the parameters known to about the square root of the machine
    // precision (1e-8), and which of the nearby points they end on depends on the last
    // bits of the maths library. Plain Gauss–Newton steps then solve for a zero
    // gradient, to nearly full precision, as long as each step is smaller than the one
    // before and the cost stays (to its rounding) as low.
    double lastChange = INFINITY;
    for (int k = 0; k < 8; ++k) {
        std::array<std::array<double, K>, K> jtj;
        std::array<double, K> jtr, step;
        normal(x, jtj, jtr);
        if (!solve<K>(jtj, jtr, step))
            break;
        std::array<double, K> trial = x;
        for (int a = 0; a < K; ++a)
            trial[a] += step[a];
        keep(trial);
        const double change = relativeChange(x, trial);
        if (!(change < lastChange) || !(cost(trial) <= current * (1 + 1e-12)))
            break;
        x = trial;
        lastChange = change;
        if (change < 1e-15)
            break;
    }
}

std::vector<Point> pointsOf(const PitTable &table, FitObjective objective)
{
    std::vector<Point> points;
    for (int p = 0; p < table.periods.size(); ++p)
        for (int c = 0; c < table.durations.size(); ++c) {
            const double i = table.intensity[p][c];
            points.push_back({std::log10(table.periods[p]), table.durations[c], i,
                              objective == FitObjective::Relative ? 1 / i : 1});
        }
    return points;
}

} // namespace

double SingleFormula::at(double t) const
{
    return A / std::pow(t + b, n);
}

double TotalFormula::at(double P, double t) const
{
    return A1 * (1 + C * std::log10(P)) / std::pow(t + b, n);
}

SingleFormula fitSingleFormula(double P, const QList<double> &durations, const QList<double> &intensities,
                               FitObjective objective)
{
    if (durations.size() < 3 || durations.size() != intensities.size())
        throw CoreError(QStringLiteral("P = %1 年：单一重现期公式至少需要 3 个历时").arg(P));
    std::vector<Point> points;
    for (int k = 0; k < durations.size(); ++k)
        points.push_back({0, durations[k], intensities[k], objective == FitObjective::Relative ? 1 / intensities[k] : 1});
    const int m = int(points.size());

    // For each b, lg i = lg A − n·lg(t + b) by least squares; keep the b whose formula
    // lies closest to the table.
    auto linearised = [&](double b, double &A, double &n) {
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (const Point &pt : points) {
            const double x = std::log10(pt.t + b);
            const double y = std::log10(pt.i);
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double slope = (m * sxy - sx * sy) / (m * sxx - sx * sx);
        n = std::clamp(-slope, 1e-3, nMax);
        A = std::pow(10.0, (sy + n * sx) / m);
        double s = 0;
        for (const Point &pt : points) {
            const double r = (A / std::pow(pt.t + b, n) - pt.i) * pt.weight;
            s += r * r;
        }
        return s;
    };
    std::array<double, 3> x{1, 0, 0.7};
    double best = INFINITY;
    for (double b = 0; b <= bMax + 1e-9; b += 0.25) {
        double A, n;
        const double s = linearised(b, A, n);
        if (s < best) {
            best = s;
            x = {A, b, n};
        }
    }
    levenbergMarquardt<3>(
        points, x,
        [](const std::array<double, 3> &p, const Point &pt, std::array<double, 3> &g) {
            const double f = p[0] / std::pow(pt.t + p[1], p[2]);
            g = {f / p[0], -p[2] * f / (pt.t + p[1]), -f * std::log(pt.t + p[1])};
            return f;
        },
        [](std::array<double, 3> &p) {
            p[0] = std::max(p[0], 1e-9);
            p[1] = std::clamp(p[1], 0.0, bMax);
            p[2] = std::clamp(p[2], 1e-3, nMax);
        });
    return {P, x[0], x[1], x[2]};
}

TotalFormula fitTotalFormula(const PitTable &table, FitObjective objective)
{
    if (table.periods.size() < 2)
        throw CoreError(QStringLiteral("总公式至少需要 2 个重现期"));
    if (table.durations.size() < 3)
        throw CoreError(QStringLiteral("总公式至少需要 3 个历时"));
    const std::vector<Point> points = pointsOf(table, objective);
    const int np = int(table.periods.size());
    const int nt = int(table.durations.size());

    // For each b: one slope n common to all periods from lg i = a_P − n·lg(t + b), then
    // A1 and A1·C by least squares on the intensities themselves.
    auto linearised = [&](double b, std::array<double, 4> &x) {
        double xm = 0;
        for (double t : table.durations)
            xm += std::log10(t + b);
        xm /= nt;
        double sxy = 0, sxx = 0;
        for (int p = 0; p < np; ++p) {
            double ym = 0;
            for (int c = 0; c < nt; ++c)
                ym += std::log10(table.intensity[p][c]);
            ym /= nt;
            for (int c = 0; c < nt; ++c) {
                const double dx = std::log10(table.durations[c] + b) - xm;
                sxy += dx * (std::log10(table.intensity[p][c]) - ym);
                sxx += dx * dx;
            }
        }
        const double n = std::clamp(-sxy / sxx, 1e-3, nMax);
        std::array<std::array<double, 2>, 2> a{};
        std::array<double, 2> r{};
        for (const Point &pt : points) {
            const double w = std::pow(pt.t + b, -n) * pt.weight;
            const double u[2] = {w, w * pt.L};
            for (int j = 0; j < 2; ++j) {
                r[j] += u[j] * pt.i * pt.weight;
                for (int k = 0; k < 2; ++k)
                    a[j][k] += u[j] * u[k];
            }
        }
        std::array<double, 2> s{};
        if (!solve<2>(a, r, s) || !(s[0] > 0))
            return double(INFINITY);
        x = {s[0], std::max(0.0, s[1] / s[0]), b, n};
        double cost = 0;
        for (const Point &pt : points) {
            const double d = (x[0] * (1 + x[1] * pt.L) / std::pow(pt.t + b, n) - pt.i) * pt.weight;
            cost += d * d;
        }
        return cost;
    };
    std::array<double, 4> x{};
    double best = INFINITY;
    for (double b = 0; b <= bMax + 1e-9; b += 0.25) {
        std::array<double, 4> trial;
        const double s = linearised(b, trial);
        if (s < best) {
            best = s;
            x = trial;
        }
    }
    if (!std::isfinite(best))
        throw CoreError(QStringLiteral("P–i–t 表拟合不出 A1 > 0 的公式"));
    levenbergMarquardt<4>(
        points, x,
        [](const std::array<double, 4> &p, const Point &pt, std::array<double, 4> &g) {
            const double d = std::pow(pt.t + p[2], -p[3]);
            const double f = p[0] * (1 + p[1] * pt.L) * d;
            g = {(1 + p[1] * pt.L) * d, p[0] * pt.L * d, -p[3] * f / (pt.t + p[2]), -f * std::log(pt.t + p[2])};
            return f;
        },
        [](std::array<double, 4> &p) {
            p[0] = std::max(p[0], 1e-9);
            p[1] = std::max(p[1], 0.0);
            p[2] = std::clamp(p[2], 0.0, bMax);
            p[3] = std::clamp(p[3], 1e-3, nMax);
        });
    return {x[0], x[1], x[2], x[3]};
}

} // namespace Compilation
