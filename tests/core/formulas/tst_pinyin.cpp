#include "calc/CityFormulaList.h"
#include "formulas/Pinyin.h"
#include "formulas/PlaceLists.h"

#include "base/TextFile.h"
#include "data/FormulaDatabase.h"
#include "TestSupport.h"

#include <QCollator>
#include <QTest>

class TestPinyin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::newRow("Beijing") << QStringLiteral("北京") << QStringLiteral("BJ");
        QTest::newRow("Chongqing is CQ, not ZQ") << QStringLiteral("重庆") << QStringLiteral("CQ");
        QTest::newRow("重 elsewhere keeps Z") << QStringLiteral("重庆市") << QStringLiteral("ZQS");
        QTest::newRow("brackets removed") << QStringLiteral("北碚区[嘉陵江以北]") << QStringLiteral("BBQJLJYB");
        QTest::newRow("parentheses kept") << QStringLiteral("深圳(西部流域)") << QStringLiteral("SZ(XBLY)");
        QTest::newRow("参 is S") << QStringLiteral("参") << QStringLiteral("S");
        QTest::newRow("level 2: 亍 first of row D8") << QStringLiteral("亍") << QStringLiteral("C");
        QTest::newRow("level 2: 鳌 first of row F7") << QStringLiteral("鳌") << QStringLiteral("A");
        QTest::newRow("ASCII copied") << QStringLiteral("A区2") << QStringLiteral("AQ2");
        QTest::newRow("split run edges 啊/薄") << QStringLiteral("啊薄") << QStringLiteral("AB");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(PinyinInitials(name), initials);
    }

    void initialOfTrailBytes_data()
    {
        QTest::addColumn<int>("lead");
        QTest::addColumn<int>("trail");
        QTest::addColumn<QString>("letter");
        QTest::newRow("level 2 trail below A1") << 0xD8 << 0x80 << QString();
        QTest::newRow("level 2 trail FF") << 0xD8 << 0xFF << QString();
        QTest::newRow("split level 1 trail below A1") << 0xB0 << 0x80 << QString();
        QTest::newRow("single-letter lead, any trail") << 0xB1 << 0x40 << QStringLiteral("B");
        QTest::newRow("B9 FE is H") << 0xB9 << 0xFE << QStringLiteral("H");
        QTest::newRow("C5 B6 is O") << 0xC5 << 0xB6 << QStringLiteral("O");
        QTest::newRow("blank in row E2") << 0xE2 << (0xA1 + 26) << QStringLiteral(" ");
        QTest::newRow("lead outside GB2312") << 0x81 << 0xA1 << QString();
    }
    void initialOfTrailBytes()
    {
        QFETCH(int, lead);
        QFETCH(int, trail);
        QFETCH(QString, letter);
        const char c = PinyinInitialOf(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
        QCOMPARE(c ? QString(QChar::fromLatin1(c)) : QString(), letter);
    }

    void typingFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("bj") << QStringLiteral("bj") << QStringList{QStringLiteral("北京")};
        QTest::newRow("b lists every B") << QStringLiteral("b") << QStringList{QStringLiteral("北京"), QStringLiteral("滨海")};
        QTest::newRow("北 is B") << QStringLiteral("北") << QStringList{QStringLiteral("北京"), QStringLiteral("滨海")};
        QTest::newRow("cq") << QStringLiteral("cq") << QStringList{QStringLiteral("重庆")};
        QTest::newRow("zq finds nothing") << QStringLiteral("zq") << QStringList{};
        QTest::newRow("blank gives all") << QStringLiteral("  ")
                                         << QStringList{QStringLiteral("北京"), QStringLiteral("滨海"), QStringLiteral("重庆"),
                                                        QStringLiteral("广东")};
    }
    void typingFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        const PlaceList list = PlaceLists::WithInitials(PlaceLists::SortedUnique(
            {QStringLiteral("广东"), QStringLiteral("重庆"), QStringLiteral("北京"), QStringLiteral("滨海"), QStringLiteral("北京")}));
        QCOMPARE(PlaceLists::Filter(list, typed), names);
    }

    // Zone names are found by the initials of their words, parentheses or not.
    void typingFindsZoneNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        const QString north = QStringLiteral("北碚区(嘉陵江以北)"), south = QStringLiteral("北碚区(嘉陵江以南)");
        const QString west = QStringLiteral("深圳(西部流域)"), east = QStringLiteral("深圳（东部流域）");
        QTest::newRow("szx") << QStringLiteral("szx") << QStringList{west};
        QTest::newRow("szd: full-width parentheses") << QStringLiteral("szd") << QStringList{east};
        QTest::newRow("sz lists both zones") << QStringLiteral("sz") << QStringList{east, west};
        QTest::newRow("bbqj") << QStringLiteral("bbqj") << QStringList{north, south};
        QTest::newRow("bbqjljyn") << QStringLiteral("bbqjljyn") << QStringList{south};
        QTest::newRow("typed with the parenthesis") << QStringLiteral("bbq(jljyb") << QStringList{north};
        QTest::newRow("typed Chinese") << QStringLiteral("深圳西") << QStringList{west};
        QTest::newRow("no match") << QStringLiteral("bbqx") << QStringList{};
    }
    void typingFindsZoneNames()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        const PlaceList list = PlaceLists::WithInitials(PlaceLists::SortedUnique(
            {QStringLiteral("北碚区(嘉陵江以北)"), QStringLiteral("北碚区(嘉陵江以南)"), QStringLiteral("深圳(西部流域)"),
             QStringLiteral("深圳（东部流域）"), QStringLiteral("北京")}));
        QCOMPARE(PlaceLists::Filter(list, typed), names);
    }

    // The lists are ordered by the program's own key on every system (Windows' collation
    // files 重庆 under Z and Qt there has no ICU). On Linux, Qt's Chinese collation (ICU)
    // is the reference for the common characters: the key gives its order for every
    // place of the shipped database and for names that mix widths, case, digits and
    // Latin letters. Rare characters and readings that differ by place are in the table
    // below instead.
    void ownOrderIsTheChineseCollation()
    {
#ifdef Q_OS_WIN
        QSKIP("Qt for Windows has no ICU collation to compare with");
#else
        FormulaDatabase db;
        QCOMPARE(db.open(TestSupport::shippedDatabase(), TestSupport::databaseKey()), FormulaDatabase::OpenResult::Ok);
        QStringList names = db.provinces();
        for (const QString &province : db.provinces())
            for (const auto &[city, id] : db.cities(province))
                names << city.trimmed();
        names << QStringLiteral("广东") << QStringLiteral("A区") << QStringLiteral("a区") << QStringLiteral("Ｂ区")
              << QStringLiteral("2号") << QStringLiteral("１０号") << QStringLiteral("(东)") << QStringLiteral("北京（东）")
              << QStringLiteral("北京(东)") << QStringLiteral("北碚") << QStringLiteral("北京") << QStringLiteral("鄂州")
              << QStringLiteral("啊") << QStringLiteral("重庆");
        // Only names of GB2312's common characters (lead bytes B0–D7), without 长.
        QStringList common;
        for (const QString &name : names) {
            bool keep = !name.contains(QStringLiteral("长"));
            for (QChar c : name)
                if (c.unicode() >= 0x80 && !(c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)) {
                    const auto lead = static_cast<unsigned char>(TextFile::toGbk(QString(c)).at(0));
                    keep = keep && lead >= 0xB0 && lead <= 0xD7;
                }
            if (keep)
                common << name;
        }
        QVERIFY(common.size() > 40);
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        QStringList byCollator = common;
        std::stable_sort(byCollator.begin(), byCollator.end(),
                         [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
        QStringList unique;
        for (const QString &name : byCollator)
            if (unique.isEmpty() || collator.compare(unique.last(), name) != 0)
                unique << name;
        QCOMPARE(PlaceLists::SortedUnique(common), unique);
#endif
    }

    // Orders checked by hand, the same on every system.
    void ownOrder_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        const auto l = [](const char *text) { return QString::fromUtf8(text).split(QLatin1Char(' ')); };
        QTest::newRow("重庆 is chong, 长沙 chang") << l("广东 重庆 长沙 北京") << l("北京 长沙 重庆 广东");
        QTest::newRow("bei before bin") << l("滨海 北京") << l("北京 滨海");
        QTest::newRow("rare characters after the common ones of their initial") << l("亳州 璧山区 滨海 北京")
                                                                               << l("北京 滨海 亳州 璧山区");
        QTest::newRow("classes: punctuation, digits, Chinese, Latin") << l("b区 啊 1号 (东)") << l("(东) 1号 啊 b区");
        QTest::newRow("width and case are one name, the first kept") << l("北京（东） 北京(东) A区 a区 Ａ区")
                                                                     << l("北京（东） A区");
    }
    void ownOrder()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        QCOMPARE(PlaceLists::SortedUnique(names), sorted);
    }

    void chineseNumeral_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << QStringLiteral("一");
        QTest::newRow("10") << 10 << QStringLiteral("十");
        QTest::newRow("11") << 11 << QStringLiteral("十一");
        QTest::newRow("20") << 20 << QStringLiteral("二十");
        QTest::newRow("21") << 21 << QStringLiteral("二十一");
        QTest::newRow("99") << 99 << QStringLiteral("九十九");
    }
    void chineseNumeral()
    {
        QFETCH(int, k);
        QFETCH(QString, text);
        QCOMPARE(ChineseNumeral(k), text);
    }
};

QTEST_GUILESS_MAIN(TestPinyin)
#include "tst_pinyin.moc"
