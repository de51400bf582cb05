// The longitudinal profile sheet of a worked path (crown matching across a diameter
// change) against hand-computed rows and positions, its refusals, and its DXF read back
// by a real DXF library (ezdxf) and opened by LibreOffice Draw.
#include "TestSupport.h"

#include "base/CoreError.h"
#include "drawing/ProfileSheet.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Y1 ground 100.85, start depth 0.80 → invert 100.05; DN300, 250 m at 4‰ → 99.05 at Y2.
// DN400 leaves Y2 crown-matched: 99.05 + 0.30 − 0.40 = 98.95; 120 m at 3‰ → 98.59 at Y3.
ProfilePath workedPath()
{
    ProfilePath p;
    p.title = QStringLiteral("纵断面图 Y1—Y3");
    p.stations = {{QStringLiteral("Y1"), 100.85}, {QStringLiteral("Y2"), 100.62}, {QStringLiteral("Y3"), 100.40}};
    p.spans = {{QStringLiteral("1"), 250, QStringLiteral("DN300"), 0.3, 0.004, 100.05, 99.05, 0.3},
               {QStringLiteral("2"), 120, QStringLiteral("DN400"), 0.4, 0.003, 98.95, 98.59, 0.4}};
    return p;
}

QJsonObject readBack(const QString &path) { return TestSupport::readDxf(path); }

bool near(double a, double b) { return std::abs(a - b) < 1e-6; }

} // namespace

class TestProfileSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsHoldTheWorkedValues();
    void stationsSitAtTheirScale_data();
    void stationsSitAtTheirScale();
    void dropAtAManhole();
    void refusals_data();
    void refusals();
    void dxfTextEncoding();
    void dxfReadsBackWithEveryEntity();
    void libreOfficeDrawOpensTheDxf();
};

void TestProfileSheet::rowsHoldTheWorkedValues()
{
    const ProfileSheet s = BuildProfileSheet(workedPath(), {1000, 100});
    QCOMPARE(s.rowTexts(ProfileRow::Ground), (QStringList{"100.85", "100.62", "100.40"}));
    // At Y2 the DN300 arrives at 99.05 and the DN400 leaves at 98.95: both are written.
    QCOMPARE(s.rowTexts(ProfileRow::Invert), (QStringList{"100.05", "99.05", "98.95", "98.59"}));
    QCOMPARE(s.rowTexts(ProfileRow::Depth), (QStringList{"0.80", "1.57", "1.67", "1.81"}));
    QCOMPARE(s.rowTexts(ProfileRow::SizeSlope), (QStringList{"DN300 i=4.00‰", "DN400 i=3.00‰"}));
    QCOMPARE(s.rowTexts(ProfileRow::Length), (QStringList{"250.00", "120.00"}));
    QCOMPARE(s.rowTexts(ProfileRow::Label), (QStringList{"Y1", "Y2", "Y3"}));
    // The drawing starts one whole metre below the lowest invert (98.59 → 97).
    QCOMPARE(s.datum, 97.0);
    // Every row value is also a text of the sheet at the cell's place.
    for (const ProfileCell &c : s.cells) {
        bool drawn = false;
        for (const SheetText &t : s.texts)
            drawn = drawn || (t.text == c.text && near(t.at.x(), c.x));
        QVERIFY2(drawn, qPrintable(c.text));
    }
}

void TestProfileSheet::stationsSitAtTheirScale_data()
{
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::newRow("1:1000 / 1:100") << 1000 << 100;
    QTest::newRow("1:500 / 1:50") << 500 << 50;
    QTest::newRow("1:500 / 1:100") << 500 << 100;
}

void TestProfileSheet::stationsSitAtTheirScale()
{
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    const ProfileSheet s = BuildProfileSheet(workedPath(), {horizontal, vertical});
    const double mmPerM = 1000.0 / horizontal, mmPerMv = 1000.0 / vertical;
    QCOMPARE(s.stationX.size(), 3);
    QVERIFY(near(s.stationX[1] - s.stationX[0], 250 * mmPerM));
    QVERIFY(near(s.stationX[2] - s.stationX[1], 120 * mmPerM));
    // The invert of the DN400: from (Y2, 98.95) to (Y3, 98.59), vertical scale applied.
    bool found = false;
    for (const SheetLine &l : s.lines) {
        if (l.layer == ProfileLayer::Pipe && l.points.size() == 2 && !l.dashed &&
            near(l.points[0].x(), s.stationX[1]) && near(l.points[0].y(), s.rowsHeight + (98.95 - 97) * mmPerMv)) {
            QVERIFY(near(l.points[1].x(), s.stationX[2]));
            QVERIFY(near(l.points[1].y(), s.rowsHeight + (98.59 - 97) * mmPerMv));
            found = true;
        }
    }
    QVERIFY(found);
    // The ground line passes every station's ground.
    for (const SheetLine &l : s.lines)
        if (l.layer == ProfileLayer::Ground)
            QVERIFY(near(l.points[2].y(), s.rowsHeight + (100.40 - 97) * mmPerMv));
}

void TestProfileSheet::dropAtAManhole()
{
    ProfilePath p = workedPath();
    p.spans[1].invertUp = 97.95; // one metre below the incoming end
    p.spans[1].invertDown = 97.59;
    const ProfileSheet s = BuildProfileSheet(p, {1000, 100});
    QStringList texts;
    for (const SheetText &t : s.texts)
        texts.append(t.text);
    QVERIFY(texts.contains(QStringLiteral("跌水1.10m")));
    QCOMPARE(s.rowTexts(ProfileRow::Depth), (QStringList{"0.80", "1.57", "2.67", "2.81"}));
    // The manhole reaches down to the lower invert.
    bool deep = false;
    for (const SheetLine &l : s.lines)
        if (l.layer == ProfileLayer::Manholes && l.closed && near(l.points[0].y(), s.yOfElevation(97.95)))
            deep = true;
    QVERIFY(deep);
}

void TestProfileSheet::refusals_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("scale 1:200") << 0 << QStringLiteral("横向比例");
    QTest::newRow("vertical 1:200") << 1 << QStringLiteral("竖向比例");
    QTest::newRow("no span") << 2 << QStringLiteral("没有管段");
    QTest::newRow("a station short") << 3 << QStringLiteral("多1");
    QTest::newRow("zero length") << 4 << QStringLiteral("长度应大于0");
    QTest::newRow("not computed") << 5 << QStringLiteral("请先计算");
}

void TestProfileSheet::refusals()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    ProfilePath p = workedPath();
    ProfileScales scales;
    switch (kind) {
    case 0: scales.horizontal = 200; break;
    case 1: scales.vertical = 200; break;
    case 2: p.spans.clear(); p.stations.resize(1); break;
    case 3: p.stations.removeLast(); break;
    case 4: p.spans[1].length = 0; break;
    case 5: p.spans[0].invertDown = std::numeric_limits<double>::quiet_NaN(); break;
    }
    QVERIFY(ProfilePathError(p, scales).contains(message));
    try {
        BuildProfileSheet(p, scales);
        QFAIL("no error");
    } catch (const CoreError &e) {
        QVERIFY(e.message().contains(message));
    }
}

void TestProfileSheet::dxfTextEncoding()
{
    // GBK bytes for Chinese, \U+ for what GBK lacks, a caret escaped, a line break a blank.
    QCOMPARE(DxfDocument::encodeText(QStringLiteral("井")), QByteArray("\xbe\xae"));
    QCOMPARE(DxfDocument::encodeText(QStringLiteral("한")), QByteArray("\\U+D55C"));
    QCOMPARE(DxfDocument::encodeText(QStringLiteral("a^b\nc")), QByteArray("a^ b c"));
}

void TestProfileSheet::dxfReadsBackWithEveryEntity()
{
    SKIP_WITHOUT_LINUX_TOOLS();
    ProfilePath p = workedPath();
    p.stations[2].label = QStringLiteral("出水口한"); // a character outside GBK
    for (int horizontal : {1000, 500}) {
        const ProfileSheet s = BuildProfileSheet(p, {horizontal, 100});
        const QString path = QDir(TestSupport::tempDir()).filePath(QStringLiteral("profile.dxf"));
        ProfileDxf(s).save(path);
        const QJsonObject dxf = readBack(path);
        QCOMPARE(dxf[QStringLiteral("version")].toString(), QStringLiteral("AC1015"));
        QCOMPARE(dxf[QStringLiteral("codepage")].toString(), QStringLiteral("ANSI_936"));
        QCOMPARE(dxf[QStringLiteral("errors")].toInt(), 0);
        const QJsonObject layers = dxf[QStringLiteral("layers")].toObject();
        for (const QString &name : {ProfileLayer::Ground, ProfileLayer::Pipe, ProfileLayer::Manholes,
                                    ProfileLayer::Texts, ProfileLayer::Grid})
            QVERIFY2(layers.contains(name), qPrintable(name));

        // Drawing units are metres: one metre of chainage is one unit at 1:1000, and
        // elevations are exaggerated horizontal / vertical times.
        const double k = horizontal / 1000.0;
        const double x0 = s.titleColumn * k;
        const auto ux = [&](double chainage) { return x0 + chainage * 1000.0 / horizontal * k; };
        const auto uy = [&](double elevation) { return s.yOfElevation(elevation) * k; };
        QVERIFY(near(ux(250), x0 + 250));

        int manholes = 0, pipeLines = 0, dashed = 0;
        QStringList texts;
        for (const QJsonValue &v : dxf[QStringLiteral("entities")].toArray()) {
            const QJsonObject e = v.toObject();
            const QString layer = e[QStringLiteral("layer")].toString();
            const QJsonArray pts = e[QStringLiteral("points")].toArray();
            if (e[QStringLiteral("type")] == QLatin1String("TEXT"))
                texts.append(e[QStringLiteral("text")].toString());
            if (layer == ProfileLayer::Manholes) {
                QVERIFY(e[QStringLiteral("closed")].toBool());
                const double cx = (pts[0].toArray()[0].toDouble() + pts[1].toArray()[0].toDouble()) / 2;
                QVERIFY(near(cx, ux(0)) || near(cx, ux(250)) || near(cx, ux(370)));
                ++manholes;
            }
            if (layer == ProfileLayer::Pipe && e[QStringLiteral("type")] == QLatin1String("LINE")) {
                ++pipeLines;
                dashed += e[QStringLiteral("dashed")].toBool();
                // The DN300's invert from (0, 100.05) to (250, 99.05).
                if (near(pts[0].toArray()[1].toDouble(), uy(100.05))) {
                    QVERIFY(near(pts[0].toArray()[0].toDouble(), ux(0)));
                    QVERIFY(near(pts[1].toArray()[0].toDouble(), ux(250)));
                    QVERIFY(near(pts[1].toArray()[1].toDouble(), uy(99.05)));
                }
            }
        }
        QCOMPARE(manholes, 3);
        QCOMPARE(pipeLines, 6); // invert, crown and water line of two spans
        QCOMPARE(dashed, 2);
        for (const QString &t : s.rowTexts(ProfileRow::Invert) + s.rowTexts(ProfileRow::SizeSlope) +
                                    QStringList{QStringLiteral("检查井编号"), QStringLiteral("出水口한")})
            QVERIFY2(texts.contains(t), qPrintable(t));
    }
}

void TestProfileSheet::libreOfficeDrawOpensTheDxf()
{
    SKIP_WITHOUT_LINUX_TOOLS();
    const QString folder = TestSupport::tempDir();
    const QString path = QDir(folder).filePath(QStringLiteral("profile.dxf"));
    ProfileDxf(BuildProfileSheet(workedPath(), {1000, 100})).save(path);
    const QString pdf = TestSupport::convertWithLibreOffice(path, QStringLiteral("pdf"), folder);
    if (pdf.isEmpty())
        QFAIL("soffice is missing (scripts/deps installs libreoffice-draw-nogui)");
    QVERIFY2(QFileInfo::exists(pdf), qPrintable(pdf));
    const TestSupport::CliRun text = TestSupport::runProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QCOMPARE(text.code, 0);
    // The Chinese titles arrive as text, not as mojibake.
    QVERIFY2(text.out.contains(QStringLiteral("检查井编号")), qPrintable(text.out.left(400)));
    QVERIFY(text.out.contains(QStringLiteral("98.95")));
}

QTEST_GUILESS_MAIN(TestProfileSheet)
#include "tst_profilesheet.moc"
