// The texts of the segment grid: decimals per column, blank-if-zero cells, the material
// columns of pipes and ditches, labels and the first row's transfer-area cell.
#include "network/SegmentRows.h"

#include <QtTest>

Q_DECLARE_METATYPE(TDetailCalcData)

class TestSegmentRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cells_data();
    void cells();
    void neverCalculatedRow();
    void labelsAndFirstTransferCell();
    void shrinkAndGrow();
};

void TestSegmentRows::cells_data()
{
    QTest::addColumn<TDetailCalcData>("segment");
    QTest::addColumn<bool>("byInner");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");

    TDetailCalcData s;
    s.D_重现期_y = 3;
    s.D_管段长度_m = 30;
    s.D_本段汇水面积_ha = 0.1;
    s.D_径流系数 = 0.65;
    s.D_暴雨强度_lsha = 156.7865;
    QTest::newRow("P 3") << s << false << 4 << "3.0";
    QTest::newRow("length 30") << s << false << 1 << "30.00";
    QTest::newRow("area 0.1") << s << false << 2 << "0.1000";
    QTest::newRow("psi 0.65") << s << false << 8 << "0.650";
    QTest::newRow("q rounds its shown digits") << s << false << 7 << "156.787";

    TDetailCalcData pipe = s;
    pipe.D_管道材质 = QStringLiteral("HDPE实壁管");
    pipe.D_管径前缀 = QStringLiteral("DN");
    pipe.D_管径mm = 300;
    pipe.D_内径mm = 290.8;
    QTest::newRow("pipe material") << pipe << true << 13 << "HDPE实壁管";
    QTest::newRow("pipe diameter") << pipe << true << 14 << "DN300";
    QTest::newRow("inner by inner") << pipe << true << 15 << "290.8";
    QTest::newRow("inner by nominal") << pipe << false << 15 << "300";
    TDetailCalcData unsized = pipe;
    unsized.D_管径mm = 0;
    unsized.D_内径mm = 0;
    QTest::newRow("unsized pipe diameter") << unsized << true << 14 << "";
    QTest::newRow("unsized pipe inner") << unsized << true << 15 << "";

    TDetailCalcData rect = s;
    rect.D_管道材质 = QStringLiteral("矩形明沟");
    rect.D_粗糙系数 = 0.013;
    rect.D_沟底宽_m = 0.4;
    QTest::newRow("rect material") << rect << false << 13 << "矩形明沟 n=0.013";
    QTest::newRow("rect width") << rect << false << 14 << "0.40";
    QTest::newRow("rect no depth") << rect << false << 15 << "";
    rect.D_沟深度_m = 0.5;
    QTest::newRow("rect W×H") << rect << false << 15 << "0.40×0.50";
    TDetailCalcData trap = rect;
    trap.D_管道材质 = QStringLiteral("梯形明沟");
    trap.D_沟边坡系数 = 2;
    QTest::newRow("trapezoid material") << trap << false << 13 << "梯形明沟 n=0.013 m=2.00";
    trap.D_管道材质 = QStringLiteral("梯形暗沟");
    trap.D_沟深度_m = 1.005; // halves away from zero of the binary value
    QTest::newRow("covered trapezoid W×H") << trap << false << 15 << "0.40×1.00";
}

void TestSegmentRows::cells()
{
    QFETCH(TDetailCalcData, segment);
    QFETCH(bool, byInner);
    QFETCH(int, column);
    QFETCH(QString, text);
    QCOMPARE(SegmentCells(segment, byInner)[column], text);
}

void TestSegmentRows::neverCalculatedRow()
{
    TDetailCalcData s;
    s.D_管段长度_m = 50;
    s.D_本段汇水面积_ha = 1;
    s.D_重现期_y = 3;
    s.D_径流系数 = 0.65;
    s.D_坡度千分之 = 3;
    s.D_管道材质 = QStringLiteral("HDPE双壁波纹管");
    const SegmentRowTexts c = SegmentCells(s, true);
    for (int col : {3, 5, 6, 7, 9, 10, 12, 17, 18, 19})
        QVERIFY2(c[col].isEmpty(), qPrintable(QString::number(col)));
    QCOMPARE(c[11], QStringLiteral("0.00"));
    QCOMPARE(c[16], QStringLiteral("3.00"));
}

void TestSegmentRows::labelsAndFirstTransferCell()
{
    SegmentList list(3);
    list[1].D_转输汇水面积_ha = 1;
    list[2].D_转输汇水面积_ha = 2.5;
    SegmentGridTexts rows;
    RenderSegmentRows(rows, list, 1, 3, false);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0][0], QStringLiteral("1-2"));
    QCOMPARE(rows[2][0], QStringLiteral("3-4"));
    QCOMPARE(rows[0][3], QStringLiteral("0.0000"));
    QCOMPARE(rows[1][3], QStringLiteral("1.0000"));
    QCOMPARE(rows[2][3], QStringLiteral("2.5000"));
    // Row 1 rendered last with no transfer area: its cell is empty.
    RenderSegmentRows(rows, list, 1, 1, false);
    QCOMPARE(rows[0][3], QString());
}

void TestSegmentRows::shrinkAndGrow()
{
    // An insert before row 2 of three: rows 2–4 rendered, labels follow.
    SegmentList list(3);
    list[2].D_管段长度_m = 33;
    SegmentGridTexts rows;
    RenderSegmentRows(rows, list, 1, 3, false);
    TDetailCalcData inserted;
    inserted.D_管段长度_m = 99;
    list.insert(1, inserted);
    RenderSegmentRows(rows, list, 2, 4, false);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[1][1], QStringLiteral("99.00"));
    QCOMPARE(rows[3][0], QStringLiteral("4-5"));
    QCOMPARE(rows[3][1], QStringLiteral("33.00"));
}

QTEST_GUILESS_MAIN(TestSegmentRows)
#include "tst_segmentrows.moc"
