/*
 * Checks how a city's formula list is built from the fixture database and the custom formula file.
 * The tests cover which rows show and in what order, how custom lines override or extend database
 * rows, and what the view returned by LoadCityFormulas reports. Each test builds its own
 * StormCalcCore through session(), which writes the custom file into the program folder before the
 * database is opened. select() loads the province's cities before asking for a city's formulas,
 * because a city missing from that list clears the view. The last tests cover file encodings and
 * the field splitter on its own.
 */
#include "TestSupport.h"
#include "calc/StormCalcCore.h"
#include "base/TextFile.h"
#include "calc/CityFormulaList.h"
#include "data/CustomFormulaFile.h"

#include <QDir>
#include <QTest>

// The fixture database: 测省 甲市 (priors 2, 1, 10), 乙市 (only id 12), 丑市 (hidden
// row); 自动省 丙市 (calc_type 2), 丁市 (5), 戊市 (4, conditions P=2, P=5, P=10).
class TestCityFormulas : public QObject {
    Q_OBJECT

    QString m_db;

    // A session on the fixture database with a custom formula file of these lines.
    std::unique_ptr<StormCalcCore> session(const QStringList &customLines,
                                           TextFile::Encoding enc = TextFile::Encoding::Gbk)
    {
        auto core = std::make_unique<StormCalcCore>();
        const QString folder = TestSupport::tempDir();
        core->setProgramFolder(folder);
        // The custom file is written only when lines are given, and always before openDatabase is
        // called.
        if (!customLines.isEmpty())
            TextFile::write(core->customFormulaPath(), customLines, enc);
        // qFatal ends the whole run, since no test can work without the fixture database.
        if (core->openDatabase(m_db, TestSupport::databaseKey()) != FormulaDatabase::OpenResult::Ok)
            qFatal("fixture database does not open");
        return core;
    }

    static QStringList captions(const CityFormulaView &v)
    {
        QStringList c;
        for (const auto &item : v.items)
            c << item.caption;
        return c;
    }

    // LoadCities runs first so that LoadCityFormulas finds the city in the province's freshly
    // loaded list.
    static CityFormulaView select(StormCalcCore &core, const QString &province, const QString &city, bool mainOnly = false)
    {
        core.LoadCities(province);
        return LoadCityFormulas(core, province, city, mainOnly);
    }

private Q_SLOTS:
    void initTestCase() { m_db = TestSupport::buildDatabase(TestSupport::fixture(QStringLiteral("places"))); }

    // Rows give custom file lines and the expected captions and a1 values for 测省-甲市. Without
    // custom lines the database rows come in prior order taken as numbers, so prior 10 follows 2
    // rather than falling between 1 and 2 as text would sort it. Captions are numbered by position
    // (公式一, 公式二, ...) and end with the database name or with 自定义 for a custom line.
    void customFileRules_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("a1");
        const QString base = QStringLiteral("测省|甲市|4369|");
        QTest::newRow("database only, by prior (10 after 2)")
            << QStringList{} << QStringList{QStringLiteral("公式一 第一"), QStringLiteral("公式二 第二"), QStringLiteral("公式三 第十")}
            << QStringList{QStringLiteral("1100"), QStringLiteral("1000"), QStringLiteral("1200")};
        QTest::newRow("comments, blanks and other cities change nothing")
            << QStringList{QStringLiteral("// 50001|测省|甲市|4369|9|0|0|1|1"), QStringLiteral("   "),
                           QStringLiteral("50001|测省|乙市|4369|9|0|0|1|1")}
            << QStringList{QStringLiteral("公式一 第一"), QStringLiteral("公式二 第二"), QStringLiteral("公式三 第十")}
            << QStringList{QStringLiteral("1100"), QStringLiteral("1000"), QStringLiteral("1200")};
        // A custom line with a database id replaces that row: the 1000 formula leaves its place,
        // and the custom one, with a1 999, is appended.
        QTest::newRow("changed database formula moves to the end")
            << QStringList{QStringLiteral("1|") + base + QStringLiteral("999|0.5||8|0.7")}
            << QStringList{QStringLiteral("公式一 第一"), QStringLiteral("公式二 第十"), QStringLiteral("公式三 自定义")}
            << QStringList{QStringLiteral("1100"), QStringLiteral("1200"), QStringLiteral("999")};
        // Id 50001 appears twice; the later line (a1 3) wins and takes its own position, after
        // 50002.
        QTest::newRow("same id twice: the later one stays, at the end")
            << QStringList{QStringLiteral("50001|") + base + QStringLiteral("1|0||1|1"),
                           QStringLiteral("50002|") + base + QStringLiteral("2|0||1|1"),
                           QStringLiteral("50001|") + base + QStringLiteral("3|0||1|1")}
            << QStringList{QStringLiteral("公式一 第一"), QStringLiteral("公式二 第二"), QStringLiteral("公式三 第十"),
                           QStringLiteral("公式四 自定义"), QStringLiteral("公式五 自定义")}
            << QStringList{QStringLiteral("1100"), QStringLiteral("1000"), QStringLiteral("1200"), QStringLiteral("2"),
                           QStringLiteral("3")};
        // A line starting with 0 lists ids to hide: "0|2|3" leaves only the 1000 formula, and the
        // second hiding line is ignored.
        QTest::newRow("hidden ids, only the first hidden line counts")
            << QStringList{QStringLiteral("0|2|3"), QStringLiteral("0|1")}
            << QStringList{QStringLiteral("公式一 第二")} << QStringList{QStringLiteral("1000")};
        // Quoting keeps | inside one field and a doubled quote stands for one quote, so a1 reads
        // "(10|2)".
        QTest::newRow("quoted field with | and doubled quote")
            << QStringList{QStringLiteral("50001|") + base + QStringLiteral("\"(10|2)\"|\"a\"\"b\"||8|0.7")}
            << QStringList{QStringLiteral("公式一 第一"), QStringLiteral("公式二 第二"), QStringLiteral("公式三 第十"),
                           QStringLiteral("公式四 自定义")}
            << QStringList{QStringLiteral("1100"), QStringLiteral("1000"), QStringLiteral("1200"), QStringLiteral("(10|2)")};
        // A line with too few fields, or a non-number in the fourth field, is dropped alone; the
        // third line still adds a1 7.
        QTest::newRow("a short line and a bad type are skipped, the rest loads")
            << QStringList{QStringLiteral("50001|测省|甲市|4369|1"), QStringLiteral("50002|测省|甲市|q|1|0||1|1"),
                           QStringLiteral("50003|测省|甲市|4369|7|0||1|1")}
            << QStringList{QStringLiteral("公式一 第一"), QStringLiteral("公式二 第二"), QStringLiteral("公式三 第十"),
                           QStringLiteral("公式四 自定义")}
            << QStringList{QStringLiteral("1100"), QStringLiteral("1000"), QStringLiteral("1200"), QStringLiteral("7")};
    }
    // Besides the order, the view starts on the first formula and its notice counts the formulas
    // shown.
    void customFileRules()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, a1);
        auto core = session(lines);
        const CityFormulaView view = select(*core, QStringLiteral("测省"), QStringLiteral("甲市"));
        QCOMPARE(TestCityFormulas::captions(view), captions);
        QStringList values;
        for (const auto &f : core->formulaList())
            values << f.a1;
        QCOMPARE(values, a1);
        QCOMPARE(view.notice, QStringLiteral("[测省-甲市] 共包括%1个公式").arg(captions.size()));
        QCOMPARE(view.selectedIndex, 0);
        QVERIFY(view.pickerEnabled && view.modifyEnabled && !view.autoCity); // its autocity row is deleted
    }

    void badLinesAreNamed()
    {
        auto core = session({QStringLiteral("// note"), QStringLiteral("50001|测省|甲市|4369|1"),
                             QStringLiteral("50002|测省|甲市|x|1|0||1|1")});
        QCOMPARE(core->customFormulaErrors().size(), 2);
        QVERIFY(core->customFormulaErrors().at(0).contains(QStringLiteral("第2行")));
        QVERIFY(core->customFormulaErrors().at(1).contains(QStringLiteral("第3行")));
        QVERIFY(core->customFormulaErrors().at(1).contains(QStringLiteral("x")));
    }

    void encodings_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::newRow("GBK") << int(TextFile::Encoding::Gbk);
        QTest::newRow("UTF-8 with BOM") << int(TextFile::Encoding::Utf8Bom);
        QTest::newRow("UTF-16 LE") << int(TextFile::Encoding::Utf16LE);
    }
    // The same custom line is written in each encoding. The encoding found on reading is kept in
    // customFormulas(), and a province known only from the file joins the province list.
    void encodings()
    {
        QFETCH(int, encoding);
        auto core = session({QStringLiteral("50001|新省|新市|4369|500|0.5||8|0.7")}, TextFile::Encoding(encoding));
        QCOMPARE(core->customFormulas().encoding, TextFile::Encoding(encoding));
        QVERIFY(PlaceLists::Contains(core->provinceList(), QStringLiteral("新省")));
        const CityFormulaView view = select(*core, QStringLiteral("新省"), QStringLiteral("新市"));
        QCOMPARE(captions(view), QStringList{QStringLiteral("公式一 自定义")});
    }

    // Hiding id 12 removes 乙市, whose only formula it was. 新市 joins 测省, and 只自定义省 becomes a
    // province from the custom file alone.
    void cityList()
    {
        auto core = session({QStringLiteral("0|12"), QStringLiteral("50001|测省|新市|4369|500|0.5||8|0.7"),
                             QStringLiteral("50002|只自定义省|某市|4369|500|0.5||8|0.7")});
        // 乙市 had only formula 12, now hidden; 丑市's only row is hidden in the database.
        QCOMPARE(core->LoadCities(QStringLiteral("测省")), (QStringList{QStringLiteral("甲市"), QStringLiteral("新市")}));
        QCOMPARE(PlaceLists::Names(core->provinceList()),
                 (QStringList{QStringLiteral("测省"), QStringLiteral("只自定义省"), QStringLiteral("自动省")}));
        QCOMPARE(core->LoadCities(QStringLiteral("只自定义省")), QStringList{QStringLiteral("某市")});
        // A city that is not in the list (typed text) clears the view.
        core->LoadCities(QStringLiteral("测省"));
        const CityFormulaView gone = LoadCityFormulas(*core, QStringLiteral("测省"), QStringLiteral("乙市"), false);
        QVERIFY(gone.cleared);
        QVERIFY(core->formulaList().isEmpty());
    }

    // For the 自动省 cities, which choose by P and t: with the option off, 丙市 lists its formulas plus
    // a 临时 entry and the picker is disabled. With the main-formula option, 丙市 keeps only the 总公式
    // without P in n and enables the picker. For 丁市 the view asks to uncheck the option, with a
    // warning naming the city, and the list keeps its 临时 entry.
    void automaticSelection_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<bool>("mainOnly");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("uncheck");
        QTest::newRow("calc_type 2, option off")
            << QStringLiteral("丙市") << false
            << QStringList{QStringLiteral("公式一 总公式"), QStringLiteral("公式二 分区公式"), QStringLiteral("公式三 变指数总公式"),
                           QStringLiteral("临时")}
            << false << false;
        QTest::newRow("calc_type 2, main formula first: only 总公式 without P in n")
            << QStringLiteral("丙市") << true << QStringList{QStringLiteral("公式一 总公式")} << true << false;
        QTest::newRow("calc_type 5, main formula first: the option is switched off")
            << QStringLiteral("丁市") << true << QStringList{QStringLiteral("公式一 总公式"), QStringLiteral("临时")} << false
            << true;
    }
    void automaticSelection()
    {
        QFETCH(QString, city);
        QFETCH(bool, mainOnly);
        QFETCH(QStringList, captions);
        QFETCH(bool, enabled);
        QFETCH(bool, uncheck);
        auto core = session({});
        const CityFormulaView view = select(*core, QStringLiteral("自动省"), city, mainOnly);
        QCOMPARE(TestCityFormulas::captions(view), captions);
        QCOMPARE(view.pickerEnabled, enabled);
        QVERIFY(!view.modifyEnabled || uncheck); // unchecking rebuilds the list, which disables them
        QCOMPARE(view.uncheckMainOption, uncheck);
        if (uncheck)
            QCOMPARE(view.warning, QStringLiteral("自动省-%1 不包含总公式!\r\n总公式优先选项已取消！").arg(city));
        QVERIFY(view.notice.endsWith(QStringLiteral(" [按P-t自动选择]")));
    }

    // 戊市 has calc_type 4, so the view shows a P picker listing the P values of its conditions in
    // the order 2, 5, 10.
    void repeatYearPicker()
    {
        auto core = session({});
        const CityFormulaView view = select(*core, QStringLiteral("自动省"), QStringLiteral("戊市"));
        QCOMPARE(view.calcType, 4);
        QVERIFY(view.showRepeatYearPicker);
        QCOMPARE(view.repeatYears, (QStringList{QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10")}));
    }

    // Fields split on |; quotes group text, a doubled quote yields one quote, and a trailing |
    // adds an empty last field.
    void splitFields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << QStringLiteral("a|b||c") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("c")};
        QTest::newRow("quoted |") << QStringLiteral("\"a|b\"|c") << QStringList{QStringLiteral("a|b"), QStringLiteral("c")};
        QTest::newRow("doubled quote") << QStringLiteral("\"x\"\"y\"") << QStringList{QStringLiteral("x\"y")};
        QTest::newRow("trailing |") << QStringLiteral("a|") << QStringList{QStringLiteral("a"), QString()};
    }
    void splitFields()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(CustomFormulaFile::SplitFields(line), fields);
    }
};

QTEST_GUILESS_MAIN(TestCityFormulas)
#include "tst_cityformulas.moc"
