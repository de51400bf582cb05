#include "design/SampleMoments.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Compilation {

QList<double> sortedDescending(QList<double> sample)
{
    std::sort(sample.begin(), sample.end(), std::greater<double>());
    return sample;
}

SampleMoments sampleMoments(const QList<double> &sample)
{
    SampleMoments m;
    m.n = int(sample.size());
    if (m.n < 2)
        return m;
    double sum = 0;
    for (double x : sample)
        sum += x;
    m.mean = sum / m.n;
    double ss = 0;
    for (double x : sample)
        ss += (x - m.mean) * (x - m.mean);
    m.sd = std::sqrt(ss / (m.n - 1));
    m.sdPopulation = std::sqrt(ss / m.n);

    QList<double> ascending = sample;
    std::sort(ascending.begin(), ascending.end());
    double b1 = 0;
    for (int j = 0; j < m.n; ++j)
        b1 += double(j) / (m.n - 1) * ascending[j];
    b1 /= m.n;
    m.l1 = m.mean;
    m.l2 = 2 * b1 - m.mean;
    return m;
}

} // namespace Compilation
