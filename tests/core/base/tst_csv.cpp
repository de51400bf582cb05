// The CSV reader that turns the data tables into the shipped database.
#include "base/CoreError.h"
#include "base/Csv.h"

#include <QtTest>

class TestCsv : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void records_data();
    void records();
    void unterminatedQuote_data();
    void unterminatedQuote();
};

using Records = QList<QStringList>;

void TestCsv::records_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Records>("expected");
    QTest::newRow("plain, CR LF")
        << QStringLiteral("id,city\r\n1,北京\r\n") << Records{{"id", "city"}, {"1", "北京"}};
    QTest::newRow("quoted comma")
        << QStringLiteral("a,\"广州,从化\",c\n") << Records{{"a", "广州,从化", "c"}};
    QTest::newRow("doubled quote")
        << QStringLiteral("\"《手册》\"\"经典\"\"\",2\n") << Records{{"《手册》\"经典\"", "2"}};
    QTest::newRow("line break inside quotes")
        << QStringLiteral("1,\"第一行\r\n第二行\",x\n2,y,z") << Records{{"1", "第一行\r\n第二行", "x"}, {"2", "y", "z"}};
    QTest::newRow("empty fields and a missing last line end")
        << QStringLiteral(",,\n3,,") << Records{{"", "", ""}, {"3", "", ""}};
    QTest::newRow("blank lines skipped") << QStringLiteral("a\n\n\nb\n") << Records{{"a"}, {"b"}};
    QTest::newRow("quote inside an unquoted field is text")
        << QStringLiteral("5\"x,ok\n") << Records{{"5\"x", "ok"}};
}

void TestCsv::records()
{
    QFETCH(QString, text);
    QFETCH(Records, expected);
    QCOMPARE(Csv::parse(text), expected);
}

void TestCsv::unterminatedQuote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::newRow("on the first line") << QStringLiteral("\"open,1\n2,3\n") << 1;
    QTest::newRow("after a quoted line break") << QStringLiteral("h\n\"a\nb\",c\nd,\"never closed\ne\n") << 4;
}

void TestCsv::unterminatedQuote()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    try {
        Csv::parse(text);
        QFAIL("an unterminated quote was accepted");
    } catch (const CoreError &e) {
        QCOMPARE(e.message(), QStringLiteral("CSV 第%1行：引号未闭合").arg(line));
    }
}

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
