// pluvix-cli network … --profile NODE --pdf|--dxf and --swmm on the small tree of the
// network fixtures (Y1 → Y2 ← Y3, Y2 → outfall Y4; 北京, P = 3 a): the profile's rows
// against the hand-computed elevations, the DXF read back with ezdxf, the SWMM model run
// through the real engine, and the refusals.
#include "TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

namespace {

using Run = TestSupport::CliRun;

// Elevations by hand (the design table of the same network gives the diameters):
// Y1 ground 100.85, start depth 0.80 → 100.05; 250 m at 4‰ → 99.05 at Y2.
// Y3 ground 100.50, start depth 1.00 → 99.50; 40 m at 5‰ → 99.30 at Y2.
// Y2 → Y4 (DN800): crown matched to the DN300 from Y3: 99.30 + 0.30 − 0.80 = 98.80
// (below the DN800 from Y1 arriving at 99.05); 80 m at 3‰ → 98.56 at Y4 (ground 100.40).
const QStringList InvertsFromY1 = {"100.05", "99.05", "98.80", "98.56"};
const QStringList DepthsFromY1 = {"0.80", "1.57", "1.82", "1.84"};
const QStringList RowsFromY3 = {"100.50", "100.62", "100.40", "99.50", "99.30", "98.80", "98.56",
                                "1.00",   "1.32",   "1.82",   "1.84",  "DN300 i=5.00‰", "DN800 i=3.00‰",
                                "40.00",  "80.00",  "Y3",     "Y2",    "Y4"};

double field(const QString &text, const QString &key)
{
    const QRegularExpressionMatch m = QRegularExpression(key + QStringLiteral(" (-?[0-9.]+)")).match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 1e9;
}

QStringList section(const QString &inp, const QString &name) { return TestSupport::inpSection(inp, name); }

} // namespace

class TestCliNetworkExport : public QObject {
    Q_OBJECT
    QString folder;

    Run cli(const QStringList &extra)
    {
        const QString f = TestSupport::fixture(QStringLiteral("network/tree/"));
        return TestSupport::runCli(folder, TestSupport::shippedDatabase(),
                                   QStringList{QStringLiteral("network"), QStringLiteral("--nodes"), f + "nodes.csv",
                                               QStringLiteral("--segments"), f + "segments.csv",
                                               QStringLiteral("--place"), QStringLiteral("北京"), QStringLiteral("北京")} +
                                       extra);
    }
    QString out(const QString &name) const { return QDir(folder).filePath(name); }

private Q_SLOTS:
    void initTestCase() { folder = TestSupport::tempDir(); }
    void profilePdfHoldsEveryRow();
    void profileDxfAtItsCoordinates();
    void swmmModelRunsInTheEngine();
    void stormOptions();
    void refusals_data();
    void refusals();
};

void TestCliNetworkExport::profilePdfHoldsEveryRow()
{
    const Run r = cli({QStringLiteral("--profile"), QStringLiteral("Y3"), QStringLiteral("--pdf"), out("y3.pdf")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    SKIP_WITHOUT_LINUX_TOOLS();
    const Run text = TestSupport::runProgram(QStringLiteral("pdftotext"), {out("y3.pdf"), QStringLiteral("-")});
    QCOMPARE(text.code, 0);
    const QString squeezed = text.out.normalized(QString::NormalizationForm_KC).remove(u' ');
    for (const QString &v : RowsFromY3)
        QVERIFY2(squeezed.contains(QString(v).remove(u' ')), qPrintable(v));
    QVERIFY(squeezed.contains(QStringLiteral("纵断面图Y3—Y4")));
}

void TestCliNetworkExport::profileDxfAtItsCoordinates()
{
    const Run r = cli({QStringLiteral("--profile"), QStringLiteral("Y1"), QStringLiteral("--dxf"), out("y1.dxf"),
                       QStringLiteral("--hscale"), QStringLiteral("500"), QStringLiteral("--vscale"), QStringLiteral("50")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    SKIP_WITHOUT_LINUX_TOOLS();
    const QJsonObject dxf = TestSupport::readDxf(out("y1.dxf"));
    QCOMPARE(dxf[QStringLiteral("errors")].toInt(), 0);
    // At 1:500 a drawing unit is half a metre of paper-scaled sheet: the manholes stand
    // at 29 + chainage (the sheet's 58 mm of titles and ruler × 0.5) … and the vertical
    // exaggeration is 500 / 50 = 10.
    QList<double> manholeX;
    QStringList texts;
    QList<QPointF> inverts;
    for (const QJsonValue &v : dxf[QStringLiteral("entities")].toArray()) {
        const QJsonObject e = v.toObject();
        const QJsonArray pts = e[QStringLiteral("points")].toArray();
        if (e[QStringLiteral("layer")] == QLatin1String("manholes"))
            manholeX.append((pts[0].toArray()[0].toDouble() + pts[1].toArray()[0].toDouble()) / 2);
        if (e[QStringLiteral("type")] == QLatin1String("TEXT"))
            texts.append(e[QStringLiteral("text")].toString());
        if (e[QStringLiteral("layer")] == QLatin1String("pipe") && !e[QStringLiteral("dashed")].toBool())
            for (const QJsonValue &p : pts)
                inverts.append({p.toArray()[0].toDouble(), p.toArray()[1].toDouble()});
    }
    std::sort(manholeX.begin(), manholeX.end());
    QCOMPARE(manholeX.size(), 3);
    QVERIFY(std::abs(manholeX[0] - 29) < 1e-6);
    QVERIFY(std::abs(manholeX[1] - (29 + 250)) < 1e-6);
    QVERIFY(std::abs(manholeX[2] - (29 + 330)) < 1e-6);
    // The invert line of Y1 → Y2 falls 1.00 m: 10 units in the drawing.
    bool fall = false;
    for (qsizetype i = 0; i + 1 < inverts.size(); i += 2)
        if (std::abs(inverts[i].x() - 29) < 1e-6 && std::abs(inverts[i + 1].x() - 279) < 1e-6 &&
            std::abs((inverts[i].y() - inverts[i + 1].y()) - 10.0) < 1e-6)
            fall = true;
    QVERIFY(fall);
    for (const QString &v : InvertsFromY1 + DepthsFromY1 + QStringList{"Y1", "Y2", "Y4", "管内底埋深(m)"})
        QVERIFY2(texts.contains(v), qPrintable(v));
}

void TestCliNetworkExport::swmmModelRunsInTheEngine()
{
    const Run r = cli({QStringLiteral("--swmm"), out("tree.inp")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString inp = QString::fromUtf8(TestSupport::readFile(out("tree.inp")));
    // Every node, link and subcatchment with its designed values.
    QCOMPARE(section(inp, QStringLiteral("JUNCTIONS")),
             (QStringList{"Y1 100.05 0.8 0 0 0", "Y2 98.8 1.82 0 0 0", "Y3 99.5 1 0 0 0"}));
    QCOMPARE(section(inp, QStringLiteral("OUTFALLS")), (QStringList{"Y4 98.56 FREE NO"}));
    const QStringList conduits = section(inp, QStringLiteral("CONDUITS"));
    QCOMPARE(conduits.size(), 3);
    // Y1-Y2 arrives 0.25 m above Y2's invert (99.05 − 98.80), Y3-Y2 0.50 m.
    QVERIFY(conduits[0].startsWith(QStringLiteral("Y1-Y2 Y1 Y2 250 ")));
    QVERIFY(conduits[0].endsWith(QStringLiteral(" 0 0.25 0 0")));
    QVERIFY(conduits[1].endsWith(QStringLiteral(" 0 0.5 0 0")));
    QCOMPARE(section(inp, QStringLiteral("XSECTIONS")).value(1).section(u' ', 0, 2), QStringLiteral("Y3-Y2 CIRCULAR 0.3"));
    const QStringList subs = section(inp, QStringLiteral("SUBCATCHMENTS"));
    QCOMPARE(subs.size(), 3);
    QVERIFY(subs[0].startsWith(QStringLiteral("Y1-Y2 RG1 Y1 2.5 60 ")));
    QVERIFY(subs[2].startsWith(QStringLiteral("Y2-Y4 RG1 Y2 1.2 60 ")));
    QCOMPARE(section(inp, QStringLiteral("COORDINATES")).value(3), QStringLiteral("Y4 330 40"));

    // The engine: no error, continuity within 1 %, the gauge's depth the storm's.
    const Run chicago = TestSupport::runCli(folder, TestSupport::shippedDatabase(),
                                            {QStringLiteral("chicago"), QStringLiteral("北京"), QStringLiteral("北京"),
                                             QStringLiteral("3")});
    const double total = QRegularExpression(QStringLiteral("总雨量([0-9.]+)mm")).match(chicago.out).captured(1).toDouble();
    QVERIFY(total > 50);
    const Run engine = TestSupport::runProgram(TestSupport::swmmRunner(), {out("tree.inp"), out("tree.rpt")});
    QVERIFY2(engine.code == 0, qPrintable(engine.err));
    QVERIFY(std::abs(field(engine.out, QStringLiteral("runoff_continuity_percent"))) < 1);
    QVERIFY(std::abs(field(engine.out, QStringLiteral("flow_continuity_percent"))) < 1);
    const QString report = QString::fromUtf8(TestSupport::readFile(out("tree.rpt")));
    const double precipitation =
        QRegularExpression(QStringLiteral("Total Precipitation \\.+\\s+[0-9.]+\\s+([0-9.]+)")).match(report).captured(1).toDouble();
    QVERIFY2(std::abs(precipitation - total) < 0.01, qPrintable(QStringLiteral("%1 / %2").arg(precipitation).arg(total)));
}

void TestCliNetworkExport::stormOptions()
{
    const Run r = cli({QStringLiteral("--swmm"), out("short.inp"), QStringLiteral("--storm-duration"), QStringLiteral("60"),
                       QStringLiteral("--storm-step"), QStringLiteral("1"), QStringLiteral("--r"), QStringLiteral("0.5")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString inp = QString::fromUtf8(TestSupport::readFile(out("short.inp")));
    QCOMPARE(section(inp, QStringLiteral("TIMESERIES")).size(), 61); // 60 minutes and the closing 0
    QVERIFY(section(inp, QStringLiteral("RAINGAGES")).value(0).contains(QStringLiteral("INTENSITY 0:01 1.0")));
    QVERIFY(inp.contains(QStringLiteral("END_TIME             03:00:00")));
}

void TestCliNetworkExport::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("outfall has no path") << QStringList{"--profile", "Y4", "--dxf", "x.dxf"} << 1 << "没有下游管段";
    QTest::newRow("unknown node") << QStringList{"--profile", "Y9", "--pdf", "x.pdf"} << 1 << "没有检查井“Y9”";
    QTest::newRow("profile without output") << QStringList{"--profile", "Y1"} << 2 << "--pdf 或 --dxf";
    QTest::newRow("scale 1:200") << QStringList{"--profile", "Y1", "--dxf", "x.dxf", "--hscale", "200"} << 2 << "--hscale";
    QTest::newRow("step not dividing") << QStringList{"--swmm", "x.inp", "--storm-step", "7"} << 2 << "";
    QTest::newRow("r above 1") << QStringList{"--swmm", "x.inp", "--r", "1.5"} << 2 << "--r";
}

void TestCliNetworkExport::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    for (QString &a : args)
        if (a.startsWith(QStringLiteral("x.")))
            a = out(a);
    const Run r = cli(args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Nothing is written on a refusal.
    for (const char *name : {"x.dxf", "x.pdf", "x.inp"})
        QVERIFY(!QFileInfo::exists(out(QLatin1String(name))));
}

QTEST_GUILESS_MAIN(TestCliNetworkExport)
#include "tst_clinetworkexport.moc"
