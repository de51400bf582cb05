// The detailed-calculation area as a user works it: segments entered through the
// dialog (implausible values refused), the initial calculation and the re-calculation
// (what the grid shows, an overloaded segment marked), save, clear, load back, a refused
// file, the commands of the popup menu, the insert dialog's diameters, and quitting with
// unsaved segments.
#include "BeijingSession.h"
#include "base/CoreError.h"
#include "gui/app/BalloonHint.h"
#include "gui/app/MessageBoxes.h"
#include "gui/detailcalc/DetailCalcPanel.h"
#include "gui/detailcalc/TFormAddDetailData.h"
#include "hydraulics/PipeCatalogue.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTableWidget>
#include <QtTest>

class TestDetailCalcPanel : public QObject {
    Q_OBJECT
    StormCalcCore core;
    NetworkInputs in;
    std::unique_ptr<DetailCalcPanel> panel;
    QStringList messages;
    QString openPath, savePath;
    std::function<void(QProgressDialog *)> onProgress;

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
        QVERIFY(TestSupport::startBeijingSession(core, in));
        in.texts.calcByInner = false;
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
        hooks.progressStarted = [this](QProgressDialog *d) {
            if (onProgress)
                onProgress(d);
        };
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
                                        "最大化计算区 F11", "-", "附加流量只计入本管段（旧规则） ", "计算书表头… "}));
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

    void dialogRefusesImplausibleValues_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("balloon");
        QTest::newRow("runoff 1.5") << "edt_JingLiuXiShu" << "1.5" << "出错：径流系数1.5不合理：应大于0且不大于1";
        QTest::newRow("length 0") << "edt_PipeLength" << "0" << "出错：管段长度0m不合理：应大于0且不超过10km";
        QTest::newRow("length 11 km") << "edt_PipeLength" << "11000" << "出错：管段长度11000m不合理：应大于0且不超过10km";
        QTest::newRow("area 0") << "edt_WaterArea" << "0" << "出错：汇水面积0ha不合理：应大于0";
        QTest::newRow("P 0") << "edt_RepeatYear" << "0" << "出错：重现期0年不合理：应大于0且不超过1000年";
        QTest::newRow("P 1001") << "edt_RepeatYear" << "1001" << "出错：重现期1001年不合理：应大于0且不超过1000年";
    }

    void dialogRefusesImplausibleValues()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        QFETCH(QString, balloon);
        panel->ShowAddSegmentDialog();
        TFormAddDetailData *d = panel->segmentDialog();
        d->edit(edit)->setText(text);
        d->actionButton()->click();
        QCOMPARE(d->balloon()->text(), balloon);
        QVERIFY(d->edit(edit)->hasFocus() || !d->isActiveWindow());
        QVERIFY(panel->segments().isEmpty());
        d->close();
    }

    void insertDialogListsDiameters()
    {
        panel->ShowInsertSegmentDialog();
        TFormAddDetailData *d = panel->segmentDialog();
        QComboBox *diameter = d->combo(QStringLiteral("cbb_Diameter"));
        const PipeCatalogueEntry entry = core.pipeCatalogue().ReadPipeEntry(d->combo(QStringLiteral("cbb_Pipe"))->currentText());
        QVERIFY(entry.diameters.size() > 3);
        QCOMPARE(diameter->count(), int(entry.diameters.size()));
        QCOMPARE(diameter->itemText(0), entry.prefix + entry.diameters.first());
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

        // What the user sees: the calculated design flow is drawn in its cell.
        const QImage shot = panel->grid()->viewport()->grab().toImage();
        shot.save(TestSupport::tempDir() + QStringLiteral("/detailcalc_panel.png"));
        const QRect flowCell = panel->grid()->visualItemRect(panel->grid()->item(0, 12));
        QVERIFY(!flowCell.isEmpty());
        int dark = 0;
        for (int y = flowCell.top(); y <= flowCell.bottom(); ++y)
            for (int x = flowCell.left(); x <= flowCell.right(); ++x)
                dark += qGray(shot.pixel(x * shot.width() / panel->grid()->viewport()->width(),
                                         y * shot.height() / panel->grid()->viewport()->height())) < 128;
        QVERIFY2(dark > 10, qPrintable(QStringLiteral("%1 dark pixels in the design flow cell").arg(dark)));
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

    void overloadedSegmentMarked()
    {
        // A pipe with its diameter kept and its slope made too flat cannot carry its flow.
        panel->grid()->setCurrentCell(0, 0);
        panel->ShowModifySegmentDialog();
        TFormAddDetailData *d = panel->segmentDialog();
        d->edit(QStringLiteral("edt_HengGuanPoDu"))->setText(QStringLiteral("0.1"));
        d->actionButton()->click();
        d->close();
        panel->btn_XiangSuan1Click(6);
        const TDetailCalcData &s = panel->segments().at(0);
        QVERIFY(s.D_设计流量_ls > s.D_排水能力_ls);
        QVERIFY(panel->checks().at(0).overloaded);
        QVERIFY(panel->checks().at(0).tooSlow);
        const QTableWidgetItem *capacity = panel->grid()->item(0, 18);
        QVERIFY2(capacity->text().endsWith(QStringLiteral("（超负荷）")), qPrintable(capacity->text()));
        QVERIFY(capacity->data(Qt::AccessibleTextRole).toString().contains(QStringLiteral("超负荷")));
        QVERIFY(capacity->background().color() != QColor(Qt::white));
        QVERIFY2(panel->statusText().startsWith(QStringLiteral("1 个管段超负荷，1 个管段流速超出限值")),
                 qPrintable(panel->statusText()));
    }

    void quittingAsksAboutUnsavedSegments_data()
    {
        QTest::addColumn<int>("answer"); // 0 保存, 1 不保存, 2 取消
        QTest::addColumn<bool>("mayClose");
        QTest::addColumn<bool>("saved");
        QTest::newRow("保存") << 0 << true << true;
        QTest::newRow("不保存") << 1 << true << false;
        QTest::newRow("取消") << 2 << false << false;
    }

    void quittingAsksAboutUnsavedSegments()
    {
        QFETCH(int, answer);
        QFETCH(bool, mayClose);
        QFETCH(bool, saved);
        QVERIFY(!panel->segments().isEmpty());
        panel->grid()->setCurrentCell(0, 0);
        panel->ShowModifySegmentDialog();
        panel->segmentDialog()->actionButton()->click(); // a change not yet saved
        panel->segmentDialog()->close();
        QVERIFY(panel->hasUnsavedChanges());
        int asked = 0;
        panel->setAskSaveChanges([&] {
            ++asked;
            return answer;
        });
        savePath = TestSupport::tempDir() + QStringLiteral("/quit.txt");
        QCOMPARE(panel->MayClose(), mayClose);
        QCOMPARE(asked, 1);
        QCOMPARE(QFile::exists(savePath), saved);
        QCOMPARE(panel->hasUnsavedChanges(), !saved);
        if (saved) { // nothing left to ask about
            QVERIFY(panel->MayClose());
            QCOMPARE(asked, 1);
        }
        panel->setAskSaveChanges({});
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

    // A large network loads under a progress dialog; its 取消 puts back what stood
    // before, segments, grid and place settings alike.
    void largeLoadShowsProgressAndCancels()
    {
        const QStringList before = gridTexts();
        const qsizetype segmentsBefore = panel->segments().size();
        savePath = TestSupport::tempDir() + QStringLiteral("/base.txt");
        panel->btn_XiangSuan1Click(2);
        DetailDataFile::Content c;
        try {
            c = DetailDataFile::Load(savePath);
        } catch (const CoreError &e) {
            QFAIL(qPrintable(e.message()));
        }
        QVERIFY(!c.segments.isEmpty());
        const SegmentList some = c.segments;
        while (c.segments.size() < 2500)
            c.segments += some;
        c.settings.stormTime = QStringLiteral("15");
        openPath = TestSupport::tempDir() + QStringLiteral("/large.txt");
        try {
            DetailDataFile::Save(openPath, c);
        } catch (const CoreError &e) {
            QFAIL(qPrintable(e.message()));
        }
        const QString t1 = in.texts.stormTime;

        int shown = 0;
        onProgress = [&](QProgressDialog *d) {
            ++shown;
            d->setMinimumDuration(0);
            QTimer::singleShot(0, d, &QProgressDialog::cancel);
        };
        messages.clear();
        panel->btn_XiangSuan1Click(3);
        QCOMPARE(shown, 1);
        QVERIFY2(messages.contains(QStringLiteral("提示|已取消载入，原来的数据没有改动。")), qPrintable(messages.join(u'\n')));
        QCOMPARE(panel->segments().size(), segmentsBefore);
        QCOMPARE(gridTexts(), before);
        QCOMPARE(in.texts.stormTime, t1);

        onProgress = [&](QProgressDialog *) { ++shown; };
        messages.clear();
        panel->btn_XiangSuan1Click(3);
        QCOMPARE(shown, 2);
        QCOMPARE(panel->segments().size(), 2500);
        QCOMPARE(panel->grid()->rowCount(), 2500);
        QCOMPARE(in.texts.stormTime.toDouble(), 15.0);
        QCOMPARE(gridRow(2500)[0], QStringLiteral("2500-2501"));
        QVERIFY(!gridRow(2500)[12].isEmpty()); // calculated to the last segment
        QVERIFY(messages.contains(QStringLiteral("提示|计算数据载入成功！")));
        onProgress = {};
    }
};

QTEST_MAIN(TestDetailCalcPanel)
#include "tst_DetailCalcPanel.moc"
