// The formula compilation window as a user meets it: opened from 工具 → 暴雨强度公式编制,
// a maxima file compiled with its table, report and curves, a broken file refused with
// nothing shown, and the saved formula computing in the main window the q that the
// report's parameters give.
#include "TestSupport.h"
#include "WindowFit.h"

#include "base/NumberText.h"
#include "base/TextFile.h"
#include "gui/app/MessageBoxes.h"
#include "gui/app/TFormStormCalc.h"
#include "gui/design/TFormFormulaCompilation.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QProgressDialog>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {
struct Message {
    QString caption;
    QString text;
};
}

class TestFormulaCompilation : public QObject {
    Q_OBJECT
    QList<Message> messages;
    QString programFolder;
    std::unique_ptr<TFormStormCalc> main;

    template <typename T> static T *child(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }

    TFormFormulaCompilation *openWindow()
    {
        QAction *action = main->findChild<QAction *>(QStringLiteral("mni_FormulaCompilation"));
        if (!action)
            return nullptr;
        action->trigger();
        return main->findChild<TFormFormulaCompilation *>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", TestSupport::tempDir().toUtf8());
        MessageBoxes::setHandler([this](const QString &caption, const QString &text, QMessageBox::Icon) {
            messages.append({caption, text});
        });
        StormCalcStartup startup;
        startup.databaseResource = TestSupport::shippedDatabase();
        startup.programFolder = programFolder = TestSupport::tempDir();
        startup.settingsFolder = TestSupport::tempDir();
        main = std::make_unique<TFormStormCalc>(startup);
        main->show();
        QVERIFY(QTest::qWaitFor([&] { return main->startupFinished(); }, 10000));
    }
    void cleanupTestCase()
    {
        main.reset();
        MessageBoxes::setHandler({});
    }
    void menuEntry();
    void refusedFileShowsNothing();
    void compileAndSave();
    void newDataTypeLetsTheFileGo();
    void longCompilationCancels();
};

void TestFormulaCompilation::menuEntry()
{
    QAction *action = main->findChild<QAction *>(QStringLiteral("mni_FormulaCompilation"));
    QVERIFY(action);
    QCOMPARE(action->text(), QStringLiteral("暴雨强度公式编制"));
    QVERIFY(action->isEnabled());
    bool inTools = false;
    for (QAction *top : main->menuBar()->actions())
        if (top->menu() && top->menu()->actions().contains(action))
            inTools = top->text().contains(QStringLiteral("工具"));
    QVERIFY(inTools);
    TFormFormulaCompilation *w = openWindow();
    QVERIFY(w && w->isVisible());
    QCOMPARE(openWindow(), w); // kept and reused
    // On the test screen (800 × 600, as 1600 × 1200 at 200 %) the window fits and every
    // button can be reached.
    QVERIFY2(TestSupport::windowFitProblem(w).isEmpty(), qPrintable(TestSupport::windowFitProblem(w)));
    // The save proposes the main window's place and waits for a formula.
    QCOMPARE(child<QLineEdit>(*w, "edt_Province")->text(), main->core().currentProvince());
    QVERIFY(!child<QPushButton>(*w, "btn_Save")->isEnabled());
}

void TestFormulaCompilation::refusedFileShowsNothing()
{
    TFormFormulaCompilation *w = openWindow();
    const QString path = TestSupport::tempDir() + QStringLiteral("/short.csv");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("year,5,10,15,20,30,45,60,90,120,150,180\n2001,2,1.6,1.3,1.1,0.9,0.7,0.6,0.5,0.4,0.33,0.3\n");
    f.close();
    messages.clear();
    QVERIFY(!w->loadFile(path, TFormFormulaCompilation::Source::Maxima));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, QStringLiteral("出错：short.csv：只有 1 年的资料，至少需要 10 年（年最大值法宜有 20 年以上）"));
    QVERIFY(!w->result());
    QCOMPARE(child<QTableWidget>(*w, "grid_Pit")->rowCount(), 0);
    QVERIFY(child<QLabel>(*w, "lbl_Status")->text().contains(QStringLiteral("只有 1 年")));
    QVERIFY(!child<QPushButton>(*w, "btn_Save")->isEnabled());
}

void TestFormulaCompilation::compileAndSave()
{
    TFormFormulaCompilation *w = openWindow();
    child<QComboBox>(*w, "cbb_Unit")->setCurrentIndex(1); // depths in mm
    messages.clear();
    QVERIFY(w->loadFile(TestSupport::fixture(QStringLiteral("compilation/maxima_30a_mm.csv")),
                        TFormFormulaCompilation::Source::Maxima));
    QVERIFY(messages.isEmpty());
    const Compilation::CompilationResult *r = w->result();
    QVERIFY(r);
    auto *grid = child<QTableWidget>(*w, "grid_Pit");
    QCOMPARE(grid->rowCount(), 8);
    QCOMPARE(grid->columnCount(), 11);
    QCOMPARE(grid->item(0, 0)->text(), NumberText::FixedShown(r->pit.intensity[0][0], 4));
    const QString report = child<QTextBrowser>(*w, "memo_Report")->toPlainText();
    QVERIFY2(report.contains(QStringLiteral("平均绝对均方差 ≤ 0.05 mm/min —— 满足")), qPrintable(report));
    QVERIFY(report.contains(QStringLiteral("（采用）")));
    QVERIFY(child<QLabel>(*w, "lbl_Status")->text().endsWith(QStringLiteral("满足精度要求")));
    // Eight curves with their points; only the curves in the legend.
    QCOMPARE(child<QChartView>(*w, "chart_Curves")->chart()->series().size(), 16);

    // A setting compiles again at once.
    child<QComboBox>(*w, "cbb_Distribution")->setCurrentIndex(2); // Gumbel
    QCOMPARE(w->result()->distribution, Compilation::Distribution::Gumbel);
    QCOMPARE(w->result()->candidates.size(), 1);
    const Compilation::TotalFormula f = w->result()->published;

    // Saved for a place the database lacks: it appears at once and is selected.
    child<QLineEdit>(*w, "edt_Province")->setText(QStringLiteral("编制省"));
    child<QLineEdit>(*w, "edt_City")->setText(QStringLiteral("试算市"));
    messages.clear();
    QTest::mouseClick(child<QPushButton>(*w, "btn_Save"), Qt::LeftButton);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].caption, QStringLiteral("提示"));
    QVERIFY2(messages[0].text.startsWith(QStringLiteral("已保存为 编制省-试算市 的自定义公式（编号 50001，编制 ")),
             qPrintable(messages[0].text));
    QFile file(programFolder + QStringLiteral("/自定义暴雨强度公式.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString line = QStringLiteral("50001|编制省|试算市|4386|%1|%2||%3|%4")
                             .arg(NumberText::G(f.A1), NumberText::G(f.C), NumberText::G(f.b), NumberText::G(f.n));
    QVERIFY2(TextFile::decode(file.readAll()).contains(line), qPrintable(line));
    QCOMPARE(main->core().currentProvince(), QStringLiteral("编制省"));
    QCOMPARE(main->core().currentCity(), QStringLiteral("试算市"));

    // The main window computes with it: q at P = 5 a, t = 10 min as the report's
    // parameters give it, 1 mm/min = 10000/60 L/(s·ha).
    auto *P = child<QLineEdit>(*main, "EditRepeatYear");
    P->setFocus();
    P->selectAll();
    QTest::keyClicks(P, QStringLiteral("5"));
    auto *t = child<QLineEdit>(*main, "EditStormTime");
    t->setFocus();
    t->selectAll();
    QTest::keyClicks(t, QStringLiteral("10"));
    const QString book = child<QPlainTextEdit>(*main, "Memo_Result")->toPlainText();
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("暴雨强度 q = ([0-9.]+)")).match(book);
    QVERIFY2(m.hasMatch(), qPrintable(book));
    const double expected = f.A1 * (1 + f.C * std::log10(5.0)) / std::pow(10 + f.b, f.n) * 10000 / 60;
    QVERIFY2(std::fabs(m.captured(1).toDouble() - expected) < 0.01, qPrintable(m.captured(0) + u' ' + QString::number(expected)));
}

// A maxima file is not read again as a P–i–t table when the data type changes: no error
// about a file the user did not pick for that type, the old result cleared, and the
// window asks for a file of the new type. A new unit reads the maxima file again.
void TestFormulaCompilation::newDataTypeLetsTheFileGo()
{
    TFormFormulaCompilation *w = openWindow();
    auto *source = child<QComboBox>(*w, "cbb_Source");
    auto *unit = child<QComboBox>(*w, "cbb_Unit");
    unit->setCurrentIndex(1); // depths in mm
    QVERIFY(w->loadFile(TestSupport::fixture(QStringLiteral("compilation/maxima_30a_mm.csv")),
                        TFormFormulaCompilation::Source::Maxima));
    const double depthsA1 = w->result()->total.A1;
    unit->setCurrentIndex(0); // the same numbers read as mm/min: read again, another outcome
    QVERIFY(!w->result() || std::fabs(w->result()->total.A1 - depthsA1) > 1e-6);
    unit->setCurrentIndex(1); // and back: the same file gives the same formula
    QVERIFY(w->result());
    QCOMPARE(w->result()->total.A1, depthsA1);
    messages.clear();
    source->setCurrentIndex(int(TFormFormulaCompilation::Source::PitTable));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.isEmpty() ? QString() : messages[0].text));
    QVERIFY(!w->result());
    QCOMPARE(child<QLineEdit>(*w, "edt_File")->text(), QString());
    QVERIFY(child<QLabel>(*w, "lbl_Status")->text().contains(QStringLiteral("请打开这一类型的文件")));
    QVERIFY(!child<QPushButton>(*w, "btn_Save")->isEnabled());
}

// A compilation from maxima shows its progress; 取消 stops it with nothing compiled and
// says how to compile again, and the next change of a setting compiles in full.
void TestFormulaCompilation::longCompilationCancels()
{
    TFormFormulaCompilation *w = openWindow();
    child<QComboBox>(*w, "cbb_Unit")->setCurrentIndex(1); // depths in mm
    int shown = 0;
    w->setProgressStarted([&](QProgressDialog *d) {
        ++shown;
        d->setMinimumDuration(0);
        QTimer::singleShot(0, d, &QProgressDialog::cancel);
    });
    messages.clear();
    QVERIFY(!w->loadFile(TestSupport::fixture(QStringLiteral("compilation/maxima_30a_mm.csv")),
                         TFormFormulaCompilation::Source::Maxima));
    QCOMPARE(shown, 1);
    QVERIFY(messages.isEmpty()); // a cancel is no error
    QVERIFY(!w->result());
    QVERIFY(child<QLabel>(*w, "lbl_Status")->text().contains(QStringLiteral("编制已取消")));
    QVERIFY(!child<QPushButton>(*w, "btn_Save")->isEnabled());

    w->setProgressStarted([&](QProgressDialog *) { ++shown; });
    auto *periods = child<QComboBox>(*w, "cbb_Periods");
    periods->setCurrentIndex(periods->currentIndex() == 0 ? 1 : 0);
    QCOMPARE(shown, 2);
    QVERIFY(w->result());
    w->setProgressStarted({});
}

QTEST_MAIN(TestFormulaCompilation)
#include "tst_FormulaCompilation.moc"
