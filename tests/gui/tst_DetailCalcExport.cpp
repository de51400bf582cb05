// The button 输出结果 of the detailed calculation as a user meets it: refused before a
// calculation, the proposed name, an existing workbook sent to the trash and replaced,
// a file that cannot be sent to the trash left alone, a cancelled dialog.
#include "TestSupport.h"
#include "calc/CalcModes.h"
#include "calc/CityFormulaList.h"
#include "calc/StormCalcCore.h"
#include "export/ZipPackage.h"
#include "gui/app/MessageBoxes.h"
#include "gui/detailcalc/DetailCalcPanel.h"
#include "gui/detailcalc/TFormAddDetailData.h"
#include "gui/detailcalc/TFormDetailCalc.h"

#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QtTest>

class TestDetailCalcExport : public QObject {
    Q_OBJECT
    StormCalcCore core;
    NetworkInputs in;
    std::unique_ptr<DetailCalcPanel> panel;
    QStringList messages, proposals, trashed, opened;
    QString exportPath;
    bool trashWorks = true;
    QString folder;

    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    void clearRecords() { messages.clear(), proposals.clear(), trashed.clear(), opened.clear(); }

private Q_SLOTS:
    void initTestCase()
    {
        folder = TestSupport::tempDir();
        // The trash of this test lives here, on the volume of the workbooks.
        QVERIFY(QDir(folder).mkpath(QStringLiteral("data")));
        qputenv("XDG_DATA_HOME", QDir(folder).filePath(QStringLiteral("data")).toUtf8());
        core.setProgramFolder(TestSupport::tempDir());
        QCOMPARE(core.openDatabase(TestSupport::shippedDatabase(), TestSupport::databaseKey()),
                 FormulaDatabase::OpenResult::Ok);
        core.selectProvince(QStringLiteral("北京"));
        core.selectCity(QStringLiteral("北京"));
        const CityFormulaView view = LoadCityFormulas(core, QStringLiteral("北京"), QStringLiteral("北京"), false);
        in.texts = DefaultInputTexts(4);
        in.texts.province = QStringLiteral("北京");
        in.texts.city = QStringLiteral("北京");
        in.texts.material = QStringLiteral("HDPE双壁波纹管");
        in.selectedFormula = view.items.at(view.selectedIndex).formulaIndex;
        MessageBoxes::setHandler([this](const QString &caption, const QString &text, QMessageBox::Icon) {
            messages << caption + u'|' + text;
        });
        DetailCalcHooks hooks;
        hooks.inputs = [this] { return in; };
        hooks.applySettings = [this](const DetailDataFile::Settings &s) {
            in.texts.stormTime = s.stormTime;
            in.texts.hengGuanPoDu = s.defaultSlope;
        };
        hooks.chooseOpenFile = [] { return TestSupport::fixture(QStringLiteral("network/beijing120.txt")); };
        hooks.confirm = [](const QString &, const QString &, bool) { return true; };
        hooks.chooseExportFile = [this](const QString &proposed) {
            proposals << proposed;
            return exportPath;
        };
        hooks.moveToTrash = [this](const QString &path) {
            trashed << path;
            return trashWorks && QFile::moveToTrash(path);
        };
        hooks.openDocument = [this](const QString &path) { opened << path; };
        panel = std::make_unique<DetailCalcPanel>(core, hooks);
        panel->show();
    }
    void cleanupTestCase() { MessageBoxes::setHandler({}); }

    void refusedBeforeCalculation()
    {
        panel->btn_XiangSuan1Click(5); // the empty grid of a fresh window
        QCOMPARE(messages, QStringList{QStringLiteral("提示|请先计算，然后再输出结果！")});
        panel->LoadDetailData(); // three segments, never calculated
        clearRecords();
        panel->btn_XiangSuan1Click(5);
        QCOMPARE(messages, QStringList{QStringLiteral("提示|请先计算，然后再输出结果！")});
        QVERIFY(proposals.isEmpty());
    }

    void existingWorkbookTrashedAndReplaced()
    {
        panel->btn_XiangSuan1Click(4);
        QVERIFY(!panel->grid()->item(2, 5)->text().isEmpty());
        const QString target = QDir(folder).filePath(QStringLiteral("结果.xlsx"));
        write(target, "old");
        exportPath = QDir(folder).filePath(QStringLiteral("结果.txt")); // the extension becomes .xlsx
        clearRecords();
        panel->btn_XiangSuan1Click(5);
        QCOMPARE(messages, QStringList());
        QCOMPARE(proposals, QStringList{QStringLiteral("北京-北京 室外详算结果.xlsx")});
        QCOMPARE(trashed, QStringList{target});
        QCOMPARE(opened, QStringList{target});
        QVERIFY(!QFileInfo::exists(exportPath));
        QCOMPARE(read(QDir(folder).filePath(QStringLiteral("data/Trash/files/结果.xlsx"))), QByteArray("old"));
        QString table;
        for (const auto &[name, bytes] : ReadZip(read(target)))
            if (name == u"xl/sharedStrings.xml")
                table = QString::fromUtf8(bytes);
        QVERIFY(table.contains(QStringLiteral("count=\"40\"")));
        QVERIFY(table.contains(QStringLiteral("北京-北京   ")));
        QVERIFY(table.contains(QStringLiteral("梯形明沟 n=0.015 m=1.50")));
    }

    void fileThatCannotBeTrashedStays()
    {
        const QString target = QDir(folder).filePath(QStringLiteral("结果.xlsx"));
        write(target, "busy");
        exportPath = target;
        trashWorks = false;
        clearRecords();
        panel->btn_XiangSuan1Click(5);
        trashWorks = true;
        QCOMPARE(messages, QStringList{QStringLiteral("错误|创建文件不成功，请确定文件是否被占用！")});
        QCOMPARE(read(target), QByteArray("busy"));
        QVERIFY(opened.isEmpty());
    }

    void cancelledDialogWritesNothing()
    {
        const QStringList before = QDir(folder).entryList(QDir::Files);
        exportPath.clear();
        clearRecords();
        panel->btn_XiangSuan1Click(5);
        QCOMPARE(proposals.size(), 1);
        QVERIFY(messages.isEmpty() && trashed.isEmpty() && opened.isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files), before);
    }
};

QTEST_MAIN(TestDetailCalcExport)
#include "tst_DetailCalcExport.moc"
