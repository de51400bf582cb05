// The branched network calculation against the chain calculation of the same size, in
// one run: a tree of n segments (node i drains to node (i − 1) / 2, the root to the
// outfall; the total length and area kept whatever n) and the same n segments as a chain.
// After the table: the ratio tree / chain at each size (target ≤ 1.5) and the growth
// from 1,000 to 10,000 segments (linear gives 10), in CPU time.
#include "netdesign/NetworkDesign.h"
#include "network/NetworkCalc.h"

#include "BenchReport.h"
#include "BenchSession.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <iostream>
#include <memory>
#include <string>

namespace {

struct Session {
    StormCalcCore core;
    NetworkInputs in;
};

Session &session()
{
    static QTemporaryDir folder;
    static std::unique_ptr<Session> s = [] {
        auto s = std::make_unique<Session>();
        BenchSession::startBeijing(s->core, s->in, folder.path());
        return s;
    }();
    return *s;
}

TDetailCalcData segmentData(int n, int i)
{
    TDetailCalcData s;
    s.D_管段长度_m = 2000.0 / n;
    s.D_本段汇水面积_ha = 6.0 / n;
    s.D_重现期_y = 3;
    s.D_径流系数 = i % 2 ? 0.9 : 0.5;
    s.D_坡度千分之 = 3;
    s.D_管道材质 = i % 2 ? QStringLiteral("钢筋混凝土管") : QStringLiteral("HDPE双壁波纹管");
    return s;
}

NetworkDocument tree(int n)
{
    NetworkDocument doc;
    doc.nodes.reserve(n + 1);
    for (int i = 0; i < n; ++i) {
        NetNode node;
        node.label = QString::number(i);
        node.ground_m = 100 - 0.001 * i;
        doc.nodes.append(node);
    }
    NetNode out;
    out.label = QStringLiteral("out");
    out.kind = NodeKind::Outfall;
    doc.nodes.append(out);
    for (int i = 0; i < n; ++i) {
        NetSegment s;
        s.from = QString::number(i);
        s.to = i == 0 ? QStringLiteral("out") : QString::number((i - 1) / 2);
        s.data = segmentData(n, i);
        doc.segments.append(s);
    }
    return doc;
}

void BM_Chain(benchmark::State &state)
{
    Session &s = session();
    const int n = int(state.range(0));
    SegmentList fresh;
    for (int i = 0; i < n; ++i)
        fresh.append(segmentData(n, i));
    for (auto _ : state) {
        state.PauseTiming();
        SegmentList segments = fresh;
        state.ResumeTiming();
        const NetworkResult r = CalcNetwork(s.core, segments, s.in);
        if (!r.segmentMessage.isEmpty() || !r.error.isEmpty()) {
            state.SkipWithError((r.segmentMessage + r.error).toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(segments.constData());
    }
}

void BM_Tree(benchmark::State &state)
{
    Session &s = session();
    const NetworkDocument doc = tree(int(state.range(0)));
    for (auto _ : state) {
        const NetworkDesignResult r = ComputeNetworkDesign(s.core, doc, s.in);
        if (r.blocked || !r.inputError.isEmpty() || r.failedCount() > 0) {
            state.SkipWithError("the tree did not compute");
            break;
        }
        benchmark::DoNotOptimize(r.segments.constData());
    }
}

BENCHMARK(BM_Chain)->Arg(1000)->Arg(10000)->ArgName("segments")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tree)->Arg(1000)->Arg(10000)->ArgName("segments")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The tree against the chain of the same size, and the tree's growth.
    BenchReport::Reporter reporter(BenchReport::Clock::Cpu, [](const BenchReport::Times &ms) {
        const auto at = [&](const char *name, int n) {
            return BenchReport::At(ms, std::string(name) + "/segments:" + std::to_string(n));
        };
        for (int n : {1000, 10000}) {
            const double t = at("BM_Tree", n), c = at("BM_Chain", n);
            if (t > 0 && c > 0)
                std::cout << "tree " << n << ": " << t << " ms, chain " << c << " ms, tree / chain = " << t / c
                          << " (target ≤ 1.5)\n";
        }
        if (at("BM_Tree", 10000) > 0 && at("BM_Tree", 1000) > 0)
            std::cout << "tree 10000 / 1000 = " << at("BM_Tree", 10000) / at("BM_Tree", 1000) << "x (linear: 10x)\n";
    });
    return BenchReport::RunAll(argc, argv, reporter);
}
