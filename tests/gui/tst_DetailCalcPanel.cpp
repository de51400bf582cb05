// The detailed-calculation area as a user works it: segments entered through the
// dialog, the initial calculation and the re-calculation, save, clear, load back, a
// refused file, and the commands of the popup menu.
#include "TestSupport.h"
#include "calc/CalcModes.h"
#include "calc/CityFormulaList.h"
#include "calc/StormCalcCore.h"
#include "gui/app/BalloonHint.h"
#include "gui/app/MessageBoxes.h"
#include "gui/detailcalc/DetailCalcPanel.h"
#include "gui/detailcalc/TFormAddDetailData.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

class TestDetailCalcPanel : public QObject {
    Q_OBJECT
    StormCalcCore core;
    NetworkInputs in;
    std::unique_ptr<DetailCalcPanel> panel;
    QStringList messages;
    QString openPath, savePath;

    QStringList gridRow(int row) const
    {
        QStringList cells;
        for (int c = 0; c < 20; ++c) {
            const QTableWidgetItem *item = panel->grid()->item(row - 1, c);
            cells << (item ? item->text() : QString());
        }
        return cells;
    }
    QStringList gridTexts() const
    {
        QStringList rows;
        for (int r = 1; r <= panel->grid()->rowCount(); ++r)
            rows << gridRow(r).join(u'\t');
        return rows;
    }
    void enter(const QString &material, const QString &length, const QString &areaM2)
    {
        panel->ShowAddSegmentDialog();
        TFormAddDetailData *d = panel->segmentDialog();
        QVERIFY(d);
        QComboBox *pipe = d->combo(QStringLiteral("cbb_Pipe"));
        pipe->setCurrentIndex(pipe->findText(material));
        QVERIFY(pipe->currentIndex() >= 0);
        Q_EMIT pipe->activated(pipe->currentIndex());
        d->edit(QStringLiteral("edt_PipeLength"))->setText(length);
        d->edit(QStringLiteral("edt_WaterArea"))->setText(areaM2);
        d->actionButton()->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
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
        in.texts.calcByInner = false;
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
        hooks.chooseSaveFile = [this](const QString &) { return savePath; };
        hooks.chooseOpenFile = [this] { return openPath; };
        hooks.confirm = [this](const QString &caption, const QString &text, bool) {
            messages << caption + u'|' + text;
            return true;
        };
        panel = std::make_unique<DetailCalcPanel>(core, hooks);
        panel->resize(1400, 300);
        panel->show();
    }
    void cleanupTestCase() { MessageBoxes::setHandler({}); }

    void emptyState()
    {
        QCOMPARE(panel->grid()->columnCount(), 20);
        QCOMPARE(panel->grid()->rowCount(), 1);
        QCOMPARE(panel->grid()->horizontalHeaderItem(15)->text(), QStringLiteral("内径mm|沟W×H(m)"));
        QCOMPARE(panel->grid()->columnWidth(13), 120);
        QCOMPARE(panel->totalPipeLength()->text(), QStringLiteral("0.00"));
        QStringList captions;
        for (QAction *a : panel->popupMenu()->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text() + u' ' + a->shortcut().toString());
        QCOMPARE(captions, (QStringList{"添加 ... ", "修改 ... ", "插入一行 Ctrl+Ins", "删除一行 Ctrl+Del", "-",
                                        "向上移动 Ctrl+U", "向下移动 Ctrl+D", "-", "清空所有数据 ", "-",
                                        "最大化计算区 F11"}));
    }

    void dialogRefusesBadNumbers()
    {
        panel->ShowAddSegmentDialog();
        TFormAddDetailData *d = panel->segmentDialog();
        d->edit(QStringLiteral("edt_JingLiuXiShu"))->setText(QString());
        d->actionButton()->click();
        QCOMPARE(d->balloon()->text(), QStringLiteral("出错：[径流系数]数值有误，请检查！"));
        d->edit(QStringLiteral("edt_JingLiuXiShu"))->setText(QStringLiteral("0.65"));
        d->edit(QStringLiteral("edt_RepeatYear"))->setText(QStringLiteral("."));
        d->actionButton()->click();
        QCOMPARE(d->balloon()->text(), QStringLiteral("出错：[重现期]数值有误，请检查！"));
        QVERIFY(panel->segments().isEmpty());
        // Only digits and the point can be typed.
        QLineEdit *length = d->edit(QStringLiteral("edt_PipeLength"));
        length->clear();
        QTest::keyClicks(length, QStringLiteral("-1a2.5"));
        QCOMPARE(length->text(), QStringLiteral("12.5"));
        d->close();
    }

    void enterCalculateSaveClearLoad()
    {
        enter(QStringLiteral("HDPE双壁波纹管"), QStringLiteral("100"), QStringLiteral("10000"));
        enter(QStringLiteral("矩形明沟"), QStringLiteral("80"), QStringLiteral("5000"));
        QCOMPARE(panel->segments().size(), 2);
        QCOMPARE(panel->segments()[1].D_本段汇水面积_ha, 0.5);
        QCOMPARE(gridRow(2)[13], QStringLiteral("矩形明沟 n=0.013"));
        QCOMPARE(gridRow(2)[7], QString()); // not computed yet

        panel->btn_XiangSuan1Click(4);
        QCOMPARE(panel->totalPipeLength()->text(), QStringLiteral("180.00"));
        QCOMPARE(panel->totalArea()->text(), QStringLiteral("1.5000"));
        QCOMPARE(gridRow(1)[0], QStringLiteral("1-2"));
        QCOMPARE(gridRow(1)[3], QStringLiteral("0.0000"));
        QVERIFY(gridRow(1)[14].startsWith(QStringLiteral("DN")));
        QVERIFY(gridRow(2)[15].startsWith(QStringLiteral("0.40×")));
        panel->btn_XiangSuan1Click(6);
        const QStringList computed = gridTexts();
        QCOMPARE(computed.size(), 2);

        panel->grab().save(QStringLiteral("/tmp/detailcalc_panel.png"));
        savePath = TestSupport::tempDir() + QStringLiteral("/net.txt");
        panel->btn_XiangSuan1Click(2);
        QVERIFY(QFile::exists(savePath));

        panel->mni_ClearAllDataClick();
        QVERIFY(panel->segments().isEmpty());
        QCOMPARE(panel->grid()->rowCount(), 1);
        QCOMPARE(panel->totalArea()->text(), QStringLiteral("0.0000"));

        messages.clear();
        openPath = savePath;
        panel->btn_XiangSuan1Click(3);
        QCOMPARE(gridTexts(), computed);
        QVERIFY(messages.contains(QStringLiteral("提示|计算数据载入成功！")));
    }

    void badFilesKeepTheSegments()
    {
        const QStringList before = gridTexts();
        const QString dir = TestSupport::tempDir();
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(dir + u'/' + name);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            return f.fileName();
        };
        messages.clear();
        openPath = write(QStringLiteral("no-tag.txt"), "hello\r\n");
        panel->btn_XiangSuan1Click(3);
        QVERIFY(messages.contains(QStringLiteral("错误|该文件不是室外详细计算数据文件！！")));
        QCOMPARE(gridTexts(), before);

        QFile good(savePath);
        QVERIFY(good.open(QIODevice::ReadOnly));
        QByteArray bytes = good.readAll();
        bytes.replace("|0.65|", "|0.6x|");
        openPath = write(QStringLiteral("bad-line.txt"), bytes);
        messages.clear();
        panel->btn_XiangSuan1Click(3);
        QCOMPARE(messages.size(), 2); // the question, then the error naming the line
        QVERIFY2(messages.last().startsWith(QStringLiteral("错误|出错：第10行")), qPrintable(messages.last()));
        QCOMPARE(gridTexts(), before);
        QCOMPARE(panel->segments().size(), 2);
    }

    void moveAndDelete()
    {
        const QString first = gridRow(1)[13], second = gridRow(2)[13];
        panel->grid()->selectRow(0);
        panel->MoveSegmentUp(); // the first row stays
        QCOMPARE(gridRow(1)[13], first);
        panel->MoveSegmentDown();
        QCOMPARE(gridRow(1)[13], second);
        QCOMPARE(gridRow(2)[13], first);
        QCOMPARE(gridRow(2)[0], QStringLiteral("2-3"));
        QCOMPARE(panel->selectedRow(), 2);
        messages.clear();
        panel->DeleteSegment();
        QCOMPARE(messages, QStringList{QStringLiteral("删除|确定要删除管段“2-3”吗？")});
        QCOMPARE(panel->segments().size(), 1);
        QCOMPARE(panel->grid()->rowCount(), 1);
    }
};

QTEST_MAIN(TestDetailCalcPanel)
#include "tst_DetailCalcPanel.moc"
