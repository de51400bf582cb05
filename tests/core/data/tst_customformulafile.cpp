// Bad lines of the custom formula file: an error quotes at most 80 characters of its
// line, the shown list holds the first 10 with a count of the rest, and a place name
// with a tab or another control character is refused.
#include "data/CustomFormulaFile.h"

#include <QtTest>

class TestCustomFormulaFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("error"); // a part of the error text
        const QString huge = QStringLiteral("50001|") + QString(1000000, u'长');
        QTest::newRow("huge line") << huge << QStringLiteral("只有2个字段，应为9个：") + huge.left(80) + QStringLiteral("……（共1000006个字符）");
        QTest::newRow("huge type") << QStringLiteral("50001|省|市|") + QString(500000, u'9') + QStringLiteral("x|1|1|1|1|1")
                                   << QStringLiteral("不是整数");
        QTest::newRow("tab in the city") << QStringLiteral("50001|省|甲\t乙|4369|2001|0.811||8|0.711")
                                         << QStringLiteral("市名含有制表符");
        QTest::newRow("control character in the province")
            << QStringLiteral("50001|省\x01|市|4369|2001|0.811||8|0.711") << QStringLiteral("省名含有制表符");
    }
    void badLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, error);
        const CustomFormulaFile::Line parsed = CustomFormulaFile::ParseLine(line, 7);
        QCOMPARE(parsed.kind, CustomFormulaFile::Line::Bad);
        QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error.left(300)));
        QVERIFY2(parsed.error.contains(QStringLiteral("第7行")), qPrintable(parsed.error.left(300)));
        QVERIFY(parsed.error.size() < 300);
    }

    void shownErrors_data()
    {
        QTest::addColumn<int>("bad");
        QTest::addColumn<int>("shownLines");
        QTest::addColumn<QString>("last");
        QTest::newRow("none") << 0 << 0 << QString();
        QTest::newRow("ten") << 10 << 10 << QStringLiteral("自定义公式文件第10行只有1个字段，应为9个：坏10");
        QTest::newRow("eleven") << 11 << 11 << QStringLiteral("……另有1行有误");
        QTest::newRow("ten thousand") << 10000 << 11 << QStringLiteral("……另有9990行有误");
    }
    void shownErrors()
    {
        QFETCH(int, bad);
        QFETCH(int, shownLines);
        QFETCH(QString, last);
        QStringList lines;
        for (int i = 1; i <= bad; ++i)
            lines << QStringLiteral("坏%1").arg(i);
        const CustomFormulaFile::Content content = CustomFormulaFile::Parse(lines);
        QCOMPARE(content.errors.size(), bad);
        const QString shown = CustomFormulaFile::ErrorSummary(content.errors);
        const QStringList shownList = shown.isEmpty() ? QStringList() : shown.split(u'\n');
        QCOMPARE(shownList.size(), shownLines);
        if (shownLines)
            QCOMPARE(shownList.last(), last);
    }
};

QTEST_APPLESS_MAIN(TestCustomFormulaFile)
#include "tst_customformulafile.moc"
