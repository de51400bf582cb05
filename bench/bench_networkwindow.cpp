// An edit in the network window of a 1 000-segment branched network (a binary tree, as
// bench_networktree builds it): one cell of the segment table changed through its model,
// the network recalculated, and every event up to the window's paint handled, on Qt's
// offscreen platform. Goal: within one frame (16 ms). Baseline in the same run: the
// calculation of the same network alone, without the window.
#include "BenchReport.h"
#include "BenchSession.h"
#include "gui/network/NetworkEditor.h"
#include "gui/network/NetworkWindow.h"
#include "netdesign/NetworkCsv.h"
#include "netdesign/NetworkDesign.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>

#include <iostream>
#include <memory>
#include <tuple>

namespace {

constexpr int Segments = 1000;

struct Session {
    QTemporaryDir folder;
    StormCalcCore core;
    NetworkInputs in;
    QString nodes, segments;
};

Session &session()
{
    static std::unique_ptr<Session> s = [] {
        auto s = std::make_unique<Session>();
        BenchSession::startBeijing(s->core, s->in, s->folder.path());
        std::tie(s->nodes, s->segments) = BenchSession::writeTreeCsv(s->folder.path(), Segments);
        return s;
    }();
    return *s;
}

void BM_CalculationAlone(benchmark::State &state)
{
    Session &s = session();
    NetworkCsv::Options o;
    o.defaultMaterial = s.in.texts.material;
    const NetworkDocument doc = NetworkCsv::Import(s.nodes, s.segments, o);
    for (auto _ : state) {
        const NetworkDesignResult r = ComputeNetworkDesign(s.core, doc, s.in);
        benchmark::DoNotOptimize(r.segments.constData());
    }
}

void BM_WindowEdit(benchmark::State &state)
{
    Session &s = session();
    NetworkViewHooks hooks;
    hooks.inputs = [&s] { return s.in; };
    hooks.chooseCsvPair = [&s] { return std::make_pair(s.nodes, s.segments); };
    hooks.message = [](const QString &, const QString &text) { std::cerr << text.toStdString() << '\n'; };
    NetworkWindow window(s.core, hooks);
    window.resize(1400, 800);
    window.show();
    window.importCsv();
    QCoreApplication::processEvents();
    QAbstractItemModel *model = window.segmentView()->model();
    if (model->rowCount() != Segments) {
        state.SkipWithError("the network did not load");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        // A length typed into the sixth segment: the edit, the recalculation and the
        // events up to the paint.
        model->setData(model->index(5, 3), QString::number(2 + (++k % 3)));
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }
}

BENCHMARK(BM_CalculationAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowEdit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchReport::Reporter reporter(BenchReport::Clock::Real, [](const BenchReport::Times &ms) {
        const double edit = BenchReport::At(ms, "BM_WindowEdit"), alone = BenchReport::At(ms, "BM_CalculationAlone");
        if (edit > 0 && alone > 0)
            std::cout << "edit in the window of " << Segments << " segments: " << edit << " ms (goal 16 ms, one frame); "
                      << "the calculation alone " << alone << " ms; edit / calculation = " << edit / alone << '\n';
    });
    return BenchReport::RunAll(argc, argv, reporter);
}
