// The printed longitudinal profile: a path longer than a page runs over several
// landscape pages at its true scale, each with the book's header, and the PDF read back
// as text holds every row value of the sheet.
#include "TestSupport.h"

#include "drawing/ProfileSheet.h"
#include "print/ProfilePainter.h"

#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

namespace {

// n spans of 60 m falling 3‰, the ground falling 2‰, DN300 growing by 100 mm every
// third span (crown matched).
ProfilePath longPath(int n)
{
    ProfilePath p;
    p.title = QStringLiteral("纵断面图 W1—W%1").arg(n + 1);
    double ground = 50.0, invert = 48.5, diameter = 0.3;
    for (int i = 0; i <= n; ++i) {
        p.stations.append({QStringLiteral("W%1").arg(i + 1), ground});
        ground -= 0.12;
        if (i == n)
            break;
        const double d = 0.3 + 0.1 * (i / 3);
        invert += diameter - d; // crown matching
        diameter = d;
        p.spans.append({QString::number(i + 1), 60, QStringLiteral("DN%1").arg(int(d * 1000 + 0.5)), d, 0.003, invert,
                        invert - 0.18, d});
        invert -= 0.18;
    }
    return p;
}

PrintedBook head()
{
    PrintedBook b;
    b.program = QStringLiteral("Pluvix 测试");
    b.title = QStringLiteral("雨水管道纵断面图");
    b.printed = QDateTime(QDate(2026, 5, 1), QTime(9, 30));
    return b;
}

QString pdfText(const QString &pdf)
{
    const TestSupport::CliRun r = TestSupport::runProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // In compatibility normal form: the CJK faces map some characters to radicals.
    return r.code == 0 ? r.out.normalized(QString::NormalizationForm_KC) : QString();
}

} // namespace

class TestProfilePdf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyRowValueIsPrinted_data();
    void everyRowValueIsPrinted();
};

void TestProfilePdf::everyRowValueIsPrinted_data()
{
    QTest::addColumn<int>("spans");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("pages");
    // A4 landscape with 12 mm margins leaves 273 mm; the sheet is 58 mm of titles and
    // ruler, the path, and 20 mm. 2 spans: 198 mm, one page. 12 spans at 1:1000: 798 mm,
    // the first page 273 mm, each further page 273 − 58 = 215 mm: 1 + ⌈525 / 215⌉ = 4
    // pages; at 1:500: 1518 mm, 1 + ⌈1245 / 215⌉ = 7 pages.
    QTest::newRow("one page") << 2 << 1000 << 1;
    QTest::newRow("1:1000 over pages") << 12 << 1000 << 4;
    QTest::newRow("1:500 over pages") << 12 << 500 << 7;
}

void TestProfilePdf::everyRowValueIsPrinted()
{
    QFETCH(int, spans);
    QFETCH(int, horizontal);
    QFETCH(int, pages);
    SKIP_WITHOUT_LINUX_TOOLS();
    const ProfileSheet sheet = BuildProfileSheet(longPath(spans), {horizontal, 100});
    const QString pdf = QDir(TestSupport::tempDir()).filePath(QStringLiteral("profile.pdf"));
    WriteProfilePdf(head(), sheet, pdf);
    const QString text = pdfText(pdf);
    QVERIFY(!text.isEmpty());
    QCOMPARE(text.count(QStringLiteral("雨水管道纵断面图")), pages);
    QCOMPARE(text.count(QStringLiteral("打印日期:2026-05-01 09:30")), pages);
    // Row titles on every page.
    QCOMPARE(text.count(QStringLiteral("检查井编号")), pages);
    // Every value, as a word of its own (pdftotext may join a rotated value's glyphs
    // with blanks removed, never with other values).
    const QString squeezed = QString(text).remove(u' ');
    for (const ProfileCell &c : sheet.cells)
        QVERIFY2(squeezed.contains(c.text.normalized(QString::NormalizationForm_KC).remove(u' ')), qPrintable(c.text));
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestProfilePdf t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_profilepdf.moc"
