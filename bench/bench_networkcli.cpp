// pluvix-cli network end to end (start, read the CSV pair of a 10 000-segment tree,
// calculate, print the design table to a null output), in processor time of the child
// process (user and system). Goal: 100 ms. Baseline in the same run: pluvix-cli q, the
// start-up alone (the database opened, one intensity printed).
#include "BenchReport.h"
#include "BenchSession.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <iostream>

namespace {

constexpr int Segments = 10000;

// Processor time of the finished child processes so far, in seconds.
double childrenCpu()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

void runCli(benchmark::State &state, const QStringList &args)
{
    for (auto _ : state) {
        const double before = childrenCpu();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral(PLUVIX_CLI), args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError(("pluvix-cli failed: " + p.readAllStandardError().toStdString()).c_str());
            return;
        }
        state.SetIterationTime(childrenCpu() - before);
    }
}

void BM_CliStart(benchmark::State &state)
{
    runCli(state, {QStringLiteral("q"), QStringLiteral("北京"), QStringLiteral("北京"), QStringLiteral("3"),
                   QStringLiteral("10")});
}

void BM_CliNetwork(benchmark::State &state)
{
    static QTemporaryDir folder;
    static const auto files = BenchSession::writeTreeCsv(folder.path(), Segments);
    runCli(state, {QStringLiteral("network"), QStringLiteral("--nodes"), files.first, QStringLiteral("--segments"),
                   files.second, QStringLiteral("--place"), QStringLiteral("北京"), QStringLiteral("北京")});
}

BENCHMARK(BM_CliStart)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliNetwork)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchReport::Reporter reporter(BenchReport::Clock::Real, [](const BenchReport::Times &ms) {
        const double network = BenchReport::At(ms, "BM_CliNetwork/manual_time"), start = BenchReport::At(ms, "BM_CliStart/manual_time");
        if (network > 0 && start > 0)
            std::cout << "pluvix-cli network of " << Segments << " segments: " << network
                      << " ms of processor time (goal 100 ms); the start-up alone " << start
                      << " ms; network / start-up = " << network / start << '\n';
    });
    return BenchReport::RunAll(argc, argv, reporter);
}
