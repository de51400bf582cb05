// The custom formula file at scale: the place lists ("places": the province list and
// every province's city list) over a file of 10 000 formula lines, and a file whose one
// bad line is 10 million characters long. Both read the file once per change, so they
// grow linearly with its size. Goal: places over 10 000 lines within 1 s.
#include "PluvixConfig.h"
#include "base/TextFile.h"
#include "calc/StormCalcCore.h"
#include "data/CustomFormulaFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A program folder holding the custom formula file made of lines, and a session on
// the shipped database that reads it.
struct Session {
    QTemporaryDir folder;
    StormCalcCore core;

    explicit Session(const QStringList &lines)
    {
        TextFile::write(QDir(folder.path()).filePath(CustomFormulaFile::FileName()), lines, TextFile::Encoding::Gbk);
        core.setProgramFolder(folder.path());
        if (core.openDatabase(QStringLiteral(PLUVIX_SHIPPED_DB), QByteArray(PLUVIX_DB_KEY))
            != FormulaDatabase::OpenResult::Ok)
            std::abort();
    }
};

// 10 000 formula lines over 100 provinces of 100 cities, a hidden-formula line and
// comments between them.
QStringList tenThousandLines()
{
    QStringList lines{QStringLiteral("// 自定义公式"), QStringLiteral("0|1|2|3")};
    for (int i = 0; i < 10000; ++i)
        lines << QStringLiteral("%1|省%2|市%3|4369|2001|0.811||8|0.711")
                     .arg(50001 + i)
                     .arg(i % 100)
                     .arg(i / 100);
    return lines;
}

void BM_PlacesTenThousandCustomLines(benchmark::State &state)
{
    Session s(tenThousandLines());
    qsizetype places = 0;
    for (auto _ : state) {
        places = 0;
        const QStringList provinces = s.core.LoadProvinces(); // reads and parses the file once
        for (const QString &province : provinces)
            places += s.core.LoadCities(province).size();
        benchmark::DoNotOptimize(places);
    }
    state.counters["places"] = double(places);
    state.counters["goal_s"] = 1.0;
}
BENCHMARK(BM_PlacesTenThousandCustomLines)->Unit(benchmark::kMillisecond);

void BM_HugeBadLine(benchmark::State &state)
{
    QStringList lines{QStringLiteral("50001|") + QString(10'000'000, u'长'),
                      QStringLiteral("50002|省|市|4369|2001|0.811||8|0.711")};
    Session s(lines);
    qsizetype shown = 0;
    for (auto _ : state) {
        s.core.LoadProvinces();
        shown = s.core.customFormulaErrorText().size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["error_chars"] = double(shown);
}
BENCHMARK(BM_HugeBadLine)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
