#pragma once
// Moments of a sample of annual maxima: mean, standard deviation with n − 1 or n, the
// first two L-moments (unbiased probability-weighted moments), and the values sorted
// from the largest down.
#include <QList>

namespace Compilation {

struct SampleMoments {
    int n = 0;
    double mean = 0;
    double sd = 0;          // with n − 1
    double sdPopulation = 0; // with n
    double l1 = 0;          // first L-moment (the mean)
    double l2 = 0;          // second L-moment
};

// Needs at least two values.
SampleMoments sampleMoments(const QList<double> &sample);
QList<double> sortedDescending(QList<double> sample);

} // namespace Compilation
