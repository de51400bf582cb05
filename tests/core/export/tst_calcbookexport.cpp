// The Excel calculation book of a calculated line of a pipe and two ditches, opened by
// real readers (openpyxl, LibreOffice) and read back cell by cell against the segments'
// grid texts; the print area, the repeated heading rows and the page of a PDF made by
// LibreOffice; the shared-string numbering; the refusals (a segment never calculated,
// results out of date); and failures that must leave nothing behind.
#include "../network/NetworkFixture.h"
#include "base/CoreError.h"
#include "base/NumberText.h"
#include "data/DetailDataFile.h"
#include "export/CalcBookExport.h"
#include "export/ZipPackage.h"
#include "network/SegmentRows.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

QString python()
{
    // The system interpreter carries the distribution's openpyxl.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStringLiteral("python3");
}

QString part(const QString &xlsx, const QString &name)
{
    QFile f(xlsx);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const auto &[entry, bytes] : ReadZip(f.readAll()))
        if (entry == name)
            return QString::fromUtf8(bytes);
    return {};
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

const QString kMaterial = QStringLiteral("PVC-U<管>&\"甲\"'\x01");          // as a custom pipes file may name it
const QString kMaterialShown = QStringLiteral("PVC-U<管>&\"甲\"'");         // what XML can hold of it

} // namespace

class TestCalcBookExport : public QObject {
    Q_OBJECT
    NetworkFixture fx;
    CalcBookContent book; // the line after the initial calculation
    SegmentGridTexts rows; // its grid texts

    // A content of the first n calculated segments.
    CalcBookContent firstRows(int n) const
    {
        CalcBookContent c = book;
        c.segments = book.segments.mid(0, n);
        c.checks = book.checks.mid(0, n);
        return c;
    }

private Q_SLOTS:
    void initTestCase();
    void openpyxlReadsEveryCell();
    void libreOfficeOpensIt();
    void sharedStringNumbering_data();
    void sharedStringNumbering();
    void refusals_data();
    void refusals();
    void failuresLeaveNothing_data();
    void failuresLeaveNothing();
    void namesOfTheTarget();
};

void TestCalcBookExport::initTestCase()
{
    fx.open();
    DetailDataFile::Content file = DetailDataFile::Load(TestSupport::fixture(QStringLiteral("network/beijing120.txt")));
    fx.in.texts.stormTime = file.settings.stormTime;
    fx.in.texts.hengGuanPoDu = file.settings.defaultSlope;
    SegmentList segments = file.segments;
    const NetworkResult r = fx.run(segments);
    QVERIFY2(r.computed && r.segmentMessage.isEmpty() && r.error.isEmpty(), qPrintable(r.segmentMessage + r.error));
    QCOMPARE(segments.size(), 3);

    book = CalcBookContentOf(fx.core, fx.in, segments);
    book.material = kMaterial;
    book.heading.organisation = QStringLiteral("某市政设计院");
    book.heading.designer = QStringLiteral("张工");
    book.date = QDate(2026, 12, 13);
    RenderSegmentRows(rows, segments, 1, int(segments.size()), false);
    QCOMPARE(book.repeatYear, 3.0);
    QCOMPARE(book.stormTime, 10.0);
    QVERIFY(!book.formulaText.isEmpty());
    QCOMPARE(book.checks.size(), 3);
}

void TestCalcBookExport::openpyxlReadsEveryCell()
{
    SKIP_WITHOUT_LINUX_TOOLS();
    const QString path = QDir(TestSupport::tempDir()).filePath(QStringLiteral("book.xlsx"));
    ExportCalcBook(book, path);

    QProcess p;
    p.start(python(), {TestSupport::fixture(QStringLiteral("export/read_calcbook.py")), path});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    const QJsonObject wb = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonObject cells = wb.value(QStringLiteral("cells")).toObject();
    const auto text = [&](const QString &ref) { return cells.value(ref).toObject().value(QStringLiteral("value")).toString(); };

    // The package: deflate entries only, no folders, no row templates, content types first.
    const QJsonArray entries = wb.value(QStringLiteral("entries")).toArray();
    QCOMPARE(entries.size(), 11);
    QCOMPARE(entries.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("[Content_Types].xml"));
    for (const QJsonValue &e : entries) {
        const QString name = e.toObject().value(QStringLiteral("name")).toString();
        QVERIFY2(e.toObject().value(QStringLiteral("deflate")).toBool(), qPrintable(name));
        QVERIFY(!name.endsWith(u'/') && !name.contains(QStringLiteral("Row_")));
    }

    QCOMPARE(wb.value(QStringLiteral("sheets")).toArray(), QJsonArray{QStringLiteral("雨水计算表")});
    QCOMPARE(wb.value(QStringLiteral("title")).toString(), QStringLiteral("雨水水力计算表"));
    // The print area ends with the last line under the table; the heading rows repeat.
    const int lastRow = wb.value(QStringLiteral("maxRow")).toInt();
    QVERIFY(wb.value(QStringLiteral("printArea")).toString().endsWith(QStringLiteral("$A$1:$U$%1").arg(lastRow)));
    QVERIFY2(wb.value(QStringLiteral("printTitleRows")).toString().contains(QStringLiteral("$12:$13")),
             qPrintable(wb.value(QStringLiteral("printTitleRows")).toString()));
    QCOMPARE(wb.value(QStringLiteral("fitToHeight")).toInt(), 0); // as many pages as the rows need
    QCOMPARE(wb.value(QStringLiteral("orientation")).toString(), QStringLiteral("landscape"));
    QJsonArray merges;
    for (int r = 1; r <= 12; ++r)
        merges.append(QStringLiteral("A%1:U%1").arg(r));
    QJsonArray gotMerges = wb.value(QStringLiteral("merged")).toArray();
    QCOMPARE(gotMerges.size(), 12);
    for (const QJsonValue &m : merges)
        QVERIFY2(gotMerges.contains(m), qPrintable(m.toString()));

    QCOMPARE(text(QStringLiteral("A1")), QStringLiteral("排水管道计算表"));
    QCOMPARE(text(QStringLiteral("A2")), QStringLiteral("编制单位: 某市政设计院     编制日期: 2026年12月13日     计算人: 张工     "
                                                     "复核:            "));
    QCOMPARE(text(QStringLiteral("A5")), QStringLiteral("  默认重现期P(年): P=3年    地面集水时间t1(分钟): t1=10分钟  "));
    QVERIFY(!text(QStringLiteral("A6")).contains(QStringLiteral("：\n")) && !text(QStringLiteral("A6")).endsWith(u':'));
    QCOMPARE(text(QStringLiteral("A7")), QStringLiteral("  地区: 北京-北京      默认管材: ") + kMaterialShown);
    QCOMPARE(text(QStringLiteral("A8")), QStringLiteral("  暴雨强度公式: ") + book.formulaText + u' ');
    QVERIFY(!cells.contains(QStringLiteral("A10")));
    const QStringList headers{
        QStringLiteral("设计管段\n编号"), QStringLiteral("管长L\n（米）"), QStringLiteral("本段汇水面积（公顷）"),
        QStringLiteral("转输汇水面积（公顷）"), QStringLiteral("重现期（年）"), QStringLiteral("汇流时间t=t1+t2\n（分钟）"),
        QStringLiteral("管内流动时间t2=L/V\n（分钟）"), QStringLiteral("暴雨强度（升/秒·公顷）"), QStringLiteral("径流系数ψ"),
        QStringLiteral("平均径流系数Ψ"), QStringLiteral("单位面积\n径流量q\n（升/秒·公顷）"), QStringLiteral("附加流量\n（升/秒）"),
        QStringLiteral("设计流量Q\n（升/秒）"), QStringLiteral("管道材质"), QStringLiteral("设计管径（沟宽m）"),
        QStringLiteral("内径mm\n（沟宽×水深m）"), QStringLiteral("管道坡度I\n（‰）"), QStringLiteral("计算流速V\n（米/秒）"),
        QStringLiteral("排水能力Q'\n（升/秒）"), QStringLiteral("管道坡降I*L\n（m）")};
    for (int c = 0; c < 20; ++c)
        QCOMPARE(text(QChar(u'A' + c) + QStringLiteral("13")), headers.at(c));
    QCOMPARE(text(QStringLiteral("U13")), QStringLiteral("校核"));

    // Every segment row against the grid: labels, materials and diameters as texts, the
    // numeric columns as numbers, an empty grid cell as no value, the W×H of a ditch as text.
    const QStringList notes = NetworkNotes(book.checks, false);
    QCOMPARE(lastRow, 13 + int(rows.size()) + int(notes.size()));
    int emptyNumeric = 0, textInNumeric = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const SegmentRowTexts &grid = rows.at(i);
        const QString row = QString::number(14 + i);
        for (int c = 0; c < 20; ++c) {
            const QString ref = QChar(u'A' + c) + row;
            const QJsonObject cell = cells.value(ref).toObject();
            const QString shown = grid[std::size_t(c)];
            double number = 0;
            if (c == 0 || c == 13 || c == 14) {
                QCOMPARE(cell.value(QStringLiteral("type")).toString(), QStringLiteral("s"));
                QCOMPARE(cell.value(QStringLiteral("value")).toString(), shown);
            } else if (shown.isEmpty()) {
                QVERIFY2(!cells.contains(ref), qPrintable(ref));
                ++emptyNumeric;
            } else if (NumberText::TryParse(shown, &number)) {
                QCOMPARE(cell.value(QStringLiteral("type")).toString(), QStringLiteral("n"));
                QCOMPARE(cell.value(QStringLiteral("value")).toDouble(), number);
            } else {
                QCOMPARE(cell.value(QStringLiteral("value")).toString(), shown);
                ++textInNumeric;
            }
        }
    }
    QCOMPARE(text(QStringLiteral("A14")), QStringLiteral("1-2"));
    QCOMPARE(text(QStringLiteral("N15")), QStringLiteral("矩形明沟 n=0.013"));
    QVERIFY(text(QStringLiteral("P15")).startsWith(QStringLiteral("0.60×")));
    QCOMPARE(textInNumeric, 2); // the two ditches' W×H
    QCOMPARE(emptyNumeric, 0);  // every segment calculated: no blank result
    // The lines under the table: the extra-flow rule first.
    for (int i = 0; i < notes.size(); ++i)
        QCOMPARE(text(QStringLiteral("A%1").arg(14 + rows.size() + i)), notes.at(i));
    QVERIFY(notes.first().contains(QStringLiteral("下游")));

    // What strict readers refuse: a value cell whose value is no number.
    const QString sheet = part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    static const QRegularExpression valueCell(QStringLiteral("<c r=\"([A-Z]+\\d+)\"( s=\"\\d+\")?><v>([^<]*)</v>"));
    for (auto m = valueCell.globalMatch(sheet); m.hasNext();) {
        const auto hit = m.next();
        double v = 0;
        QVERIFY2(NumberText::TryParse(hit.captured(3), &v), qPrintable(hit.captured(1) + u' ' + hit.captured(3)));
    }
}

void TestCalcBookExport::libreOfficeOpensIt()
{
    SKIP_WITHOUT_LINUX_TOOLS();
    // Converted to PDF: every segment row is on the printed page.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext is missing (scripts/deps installs poppler-utils)");
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QFAIL("soffice is missing (scripts/deps installs libreoffice-calc-nogui)");
    const QString folder = TestSupport::tempDir();
    const QString path = QDir(folder).filePath(QStringLiteral("book.xlsx"));
    ExportCalcBook(book, path);
    QProcess p;
    p.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("profile"))).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                      QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), QStringLiteral("--outdir"),
                      QDir(folder).filePath(QStringLiteral("csv")), path});
    QVERIFY(p.waitForFinished(180000));
    QFile csv(QDir(folder).filePath(QStringLiteral("csv/book.csv")));
    QVERIFY2(csv.open(QIODevice::ReadOnly), p.readAllStandardError().constData());
    const QString text = QString::fromUtf8(csv.readAll());
    QVERIFY(text.startsWith(QStringLiteral("\"排水管道计算表\"")));
    QVERIFY(text.contains(QStringLiteral("默认重现期P(年): P=3年")));
    for (const SegmentRowTexts &row : rows) {
        // The label starts its line; the material follows in its column.
        QVERIFY2(text.contains(u'\n' + QStringLiteral("\"%1\",").arg(row[0])), qPrintable(row[0]));
        QVERIFY2(text.contains(row[13]), qPrintable(row[13]));
    }

    QProcess pdf;
    pdf.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("profile"))).toString(),
                        QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                        QStringLiteral("--outdir"), QDir(folder).filePath(QStringLiteral("pdf")), path});
    QVERIFY(pdf.waitForFinished(180000));
    QProcess toText;
    toText.start(pdftotext, {QStringLiteral("-layout"), QDir(folder).filePath(QStringLiteral("pdf/book.pdf")), QStringLiteral("-")});
    QVERIFY(toText.waitForFinished(60000));
    const QString page = QString::fromUtf8(toText.readAllStandardOutput());
    QVERIFY2(page.contains(QStringLiteral("排水管道计算表")), qPrintable(page.left(400)));
    for (const SegmentRowTexts &row : rows) {
        QVERIFY2(page.contains(row[0]), qPrintable(row[0]));
        QVERIFY2(page.contains(row[12]), qPrintable(row[12])); // the design flow
    }
    QVERIFY(page.contains(QStringLiteral("下游各管段")));
}

void TestCalcBookExport::sharedStringNumbering_data()
{
    QTest::addColumn<int>("segments");
    QTest::newRow("one segment") << 1;
    QTest::newRow("two segments") << 2;
    QTest::newRow("four segments") << 4;
}

void TestCalcBookExport::sharedStringNumbering()
{
    QFETCH(int, segments);
    CalcBookContent c = book;
    while (c.segments.size() < segments) { // a longer line repeats the calculated ones
        c.segments << book.segments.at(c.segments.size() % book.segments.size());
        c.checks << SegmentCheck{};
    }
    c.segments = c.segments.mid(0, segments);
    c.checks = c.checks.mid(0, segments);
    const QString path = QDir(TestSupport::tempDir()).filePath(QStringLiteral("n.xlsx"));
    ExportCalcBook(c, path);
    const QString table = part(path, QStringLiteral("xl/sharedStrings.xml"));
    const QString count = QString::number(3 * segments + 31);
    QVERIFY(table.contains(QStringLiteral("count=\"%1\" uniqueCount=\"%1\"").arg(count)));
    QCOMPARE(table.count(QStringLiteral("<si>")), 3 * segments + 31);
    const QString sheet = part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    for (int r = 1; r <= segments; ++r) {
        const int row = 13 + r;
        const auto ref = [&](QChar col, int index) {
            return QStringLiteral("<c r=\"%1%2\" s=\"%3\" t=\"s\"><v>%4</v></c>")
                .arg(col).arg(row).arg(col == u'N' ? 20 : 11).arg(index);
        };
        QVERIFY2(sheet.contains(ref(u'A', 3 * r + 30)), qPrintable(QString::number(r)));
        QVERIFY(sheet.contains(ref(u'N', 3 * r + 28)));
        QVERIFY(sheet.contains(ref(u'O', 3 * r + 29)));
    }
    if (segments == 2) { // the numbers of the two-segment example
        QVERIFY(table.contains(QStringLiteral("count=\"37\"")));
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"A14\" s=\"11\" t=\"s\"><v>33</v></c>")));
        QVERIFY(sheet.contains(QStringLiteral("<c r=\"A15\" s=\"11\" t=\"s\"><v>36</v></c>")));
    }
    QVERIFY(!sheet.contains(QStringLiteral("<!--")));
    QVERIFY(!table.contains(QStringLiteral("<!--")));
}

void TestCalcBookExport::refusals_data()
{
    QTest::addColumn<int>("edit"); // what happens to the calculated line before the export
    QTest::addColumn<QString>("message");
    QTest::newRow("no segments") << 0 << QStringLiteral("没有计算结果可以输出！");
    // A segment inserted after the calculation in the middle of the line: not calculated.
    QTest::newRow("uncalculated middle segment") << 1 << QStringLiteral("请先计算，然后再输出结果！");
    QTest::newRow("results out of date from row 2") << 2 << StaleResultsMessage(2);
}

void TestCalcBookExport::refusals()
{
    QFETCH(int, edit);
    QFETCH(QString, message);
    CalcBookContent c = book;
    if (edit == 0)
        c.segments.clear();
    else if (edit == 1)
        c.segments.insert(1, pipeSegment(40, 0.2, 0.7));
    else
        c.staleFromRow = 2;
    QCOMPARE(CalcBookRefusal(c), message);
    const QString folder = TestSupport::tempDir();
    try {
        ExportCalcBook(c, QDir(folder).filePath(QStringLiteral("x.xlsx")));
        QFAIL("exported");
    } catch (const CoreError &e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(folderEntries(folder), QStringList());
}

void TestCalcBookExport::failuresLeaveNothing_data()
{
    QTest::addColumn<QByteArray>("templateZip");
    QTest::addColumn<QString>("target"); // relative to a fresh folder holding old.xlsx ("old")
    QTest::addColumn<QString>("message");
    const QByteArray good = CalcBookTemplate();
    ZipEntries withoutSheet = ReadZip(good);
    withoutSheet.removeIf([](const auto &e) { return e.first == u"xl/worksheets/sheet1.xml"; });
    QTest::newRow("broken template") << QByteArray("PK\x03\x04 not a zip archive") << QStringLiteral("old.xlsx")
                                     << QStringLiteral("无法读取压缩包");
    QTest::newRow("template without the sheet") << WriteZip(withoutSheet) << QStringLiteral("old.xlsx")
                                                << QStringLiteral("Excel模板缺少“xl/worksheets/sheet1.xml”");
    QTest::newRow("target is a folder") << good << QStringLiteral("sub") << QStringLiteral("无法保存文件");
    QTest::newRow("missing folder") << good << QStringLiteral("none/new.xlsx") << QStringLiteral("无法保存文件");
}

void TestCalcBookExport::failuresLeaveNothing()
{
    QFETCH(QByteArray, templateZip);
    QFETCH(QString, target);
    QFETCH(QString, message);
    const QString folder = TestSupport::tempDir();
    QFile old(QDir(folder).filePath(QStringLiteral("old.xlsx")));
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    QVERIFY(QDir(folder).mkdir(QStringLiteral("sub")));
    const QStringList before = folderEntries(folder);
    try {
        ExportCalcBook(book, QDir(folder).filePath(target), templateZip);
        QFAIL("exported");
    } catch (const CoreError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QCOMPARE(folderEntries(folder), before);
    QCOMPARE(folderEntries(QDir(folder).filePath(QStringLiteral("sub"))), QStringList());
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
}

void TestCalcBookExport::namesOfTheTarget()
{
    QCOMPARE(CalcBookProposedName(QStringLiteral("广东"), QStringLiteral("广州")), QStringLiteral("广东-广州 室外详算结果.xlsx"));
    QCOMPARE(CalcBookTargetPath(QStringLiteral("/d/结果.txt")), QStringLiteral("/d/结果.xlsx"));
    QCOMPARE(CalcBookTargetPath(QStringLiteral("/d/结果")), QStringLiteral("/d/结果.xlsx"));
    QCOMPARE(CalcBookTargetPath(QStringLiteral("/d.v/结果.XLSX")), QStringLiteral("/d.v/结果.xlsx"));
    QCOMPARE(CalcBookTargetPath(QStringLiteral("/d/a.b.xls")), QStringLiteral("/d/a.b.xlsx"));
}

QTEST_GUILESS_MAIN(TestCalcBookExport)
#include "tst_calcbookexport.moc"
