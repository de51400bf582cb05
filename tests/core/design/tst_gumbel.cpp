// Gumbel fits by moments and by L-moments against published examples: Chicago 10-min
// depths (Applied Hydrology 12.2.1) and the Tuluá intensities.
#include "TestSupport.h"
#include "base/Csv.h"
#include "base/TextFile.h"
#include "design/Gumbel.h"

#include <QtTest>

namespace {

// The non-empty values of one column of a fixture table.
QList<double> column(const QString &file, const QString &name)
{
    const QList<QStringList> rows =
        Csv::parse(TextFile::read(TestSupport::fixture(QStringLiteral("compilation/") + file)).lines.join(u'\n'));
    const int c = int(rows.first().indexOf(name));
    QList<double> values;
    for (int r = 1; r < rows.size(); ++r)
        if (!rows[r].value(c).isEmpty())
            values.append(rows[r][c].toDouble());
    return values;
}

} // namespace

class TestGumbel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parameters_data();
    void parameters();
    void chicagoQuantiles_data();
    void chicagoQuantiles();
};

void TestGumbel::parameters_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("lMoments");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("u");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("Chicago 10 min, moments") << "chicago_10min_annual_max.csv" << "max_10min_depth_in" << false << 35
                                             << 0.5690 << 0.1383 << 0.5e-4;
    QTest::newRow("Tuluá 15 min, moments") << "tulua_colombia_annual_max_intensity_mm_per_h.csv" << "i_15min" << false
                                           << 35 << 71.506 << 14.212 << 0.5e-3;
    QTest::newRow("Tuluá 5 min, L-moments") << "tulua_colombia_annual_max_intensity_mm_per_h.csv" << "i_5min" << true
                                            << 21 << 118.52575 << 27.29600 << 0.5e-5;
}

void TestGumbel::parameters()
{
    QFETCH(QString, file);
    QFETCH(QString, column);
    QFETCH(bool, lMoments);
    QFETCH(int, count);
    QFETCH(double, u);
    QFETCH(double, alpha);
    QFETCH(double, tolerance);
    const QList<double> sample = ::column(file, column);
    QCOMPARE(sample.size(), count);
    const Compilation::GumbelFit g =
        lMoments ? Compilation::fitGumbelLMoments(sample) : Compilation::fitGumbelMoments(sample);
    QVERIFY2(std::fabs(g.u - u) <= tolerance, qPrintable(QString::number(g.u, 'g', 10)));
    QVERIFY2(std::fabs(g.alpha - alpha) <= tolerance, qPrintable(QString::number(g.alpha, 'g', 10)));
}

void TestGumbel::chicagoQuantiles_data()
{
    QTest::addColumn<double>("T");
    QTest::addColumn<double>("depth");
    QTest::newRow("2 a") << 2.0 << 0.6197;
    QTest::newRow("5 a") << 5.0 << 0.7765;
    QTest::newRow("10 a") << 10.0 << 0.8802;
    QTest::newRow("25 a") << 25.0 << 1.0113;
    QTest::newRow("50 a") << 50.0 << 1.1086;
    QTest::newRow("100 a") << 100.0 << 1.2051;
}

void TestGumbel::chicagoQuantiles()
{
    QFETCH(double, T);
    QFETCH(double, depth);
    const Compilation::GumbelFit g =
        Compilation::fitGumbelMoments(column(QStringLiteral("chicago_10min_annual_max.csv"), QStringLiteral("max_10min_depth_in")));
    QVERIFY2(std::fabs(g.quantile(T) - depth) <= 1e-4, qPrintable(QString::number(g.quantile(T), 'g', 10)));
}

QTEST_GUILESS_MAIN(TestGumbel)
#include "tst_gumbel.moc"
