// The branched network on the shipped database (Beijing): flows at junctions with the two
// rules from practice, a chain that gives the chain calculation's numbers bit for bit,
// inverts with crown matching and drops, every design check, and the structural errors.
#include "NetworkTreeFixture.h"

#include "data/DetailDataFile.h"
#include "netdesign/DesignTable.h"

#include <cstring>

class TestNetworkDesign : public QObject {
    Q_OBJECT
    NetworkFixture fx;

private Q_SLOTS:
    void initTestCase() { fx.open(); }
    void chainEqualsChainCalculation_data();
    void chainEqualsChainCalculation();
    void twoBranchesMeet();
    void crownMatchingAndDrop();
    void everyCheck();
    void brokenLimitReadsApart_data();
    void brokenLimitReadsApart();
    void structuralErrors_data();
    void structuralErrors();
    void failingBranchLeavesOthers();
    void extraFlowCarried();
};

namespace {
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every field of two segment records, bit for bit; the first difference named.
QString firstDifference(const TDetailCalcData &a, const TDetailCalcData &b)
{
    const double TDetailCalcData::*fields[] = {
        &TDetailCalcData::D_管段长度_m, &TDetailCalcData::D_本段汇水面积_ha, &TDetailCalcData::D_转输汇水面积_ha,
        &TDetailCalcData::D_重现期_y, &TDetailCalcData::D_汇流时间_min, &TDetailCalcData::D_管内时间_min,
        &TDetailCalcData::D_暴雨强度_lsha, &TDetailCalcData::D_径流系数, &TDetailCalcData::D_平均径流系数,
        &TDetailCalcData::D_单位流量lsha, &TDetailCalcData::D_附加流量_ls, &TDetailCalcData::D_设计流量_ls,
        &TDetailCalcData::D_粗糙系数, &TDetailCalcData::D_沟底宽_m, &TDetailCalcData::D_沟深度_m,
        &TDetailCalcData::D_沟边坡系数, &TDetailCalcData::D_管径mm, &TDetailCalcData::D_内径mm,
        &TDetailCalcData::D_坡度千分之, &TDetailCalcData::D_流速_ms, &TDetailCalcData::D_排水能力_ls,
        &TDetailCalcData::D_管道坡降_m};
    for (qsizetype k = 0; k < qsizetype(std::size(fields)); ++k)
        if (!sameBits(a.*fields[k], b.*fields[k]))
            return QStringLiteral("field %1: %2 vs %3").arg(k).arg(a.*fields[k], 0, 'g', 17).arg(b.*fields[k], 0, 'g', 17);
    if (a.D_管道材质 != b.D_管道材质 || a.D_管径前缀 != b.D_管径前缀)
        return QStringLiteral("texts");
    return {};
}

// The two rules from practice and the sizing rules off, the extra flow carried downstream:
// the chain calculation's own behaviour.
void chainRules(NetworkDocument &doc)
{
    doc.rules.neverLessThanUpstream = false;
    doc.rules.ownAreaCheck = false;
    doc.rules.sizeWithRules = false;
    doc.rules.extraFlowCarried = true;
}
} // namespace

void TestNetworkDesign::chainEqualsChainCalculation_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("recalc");
    for (const char *f : {"beijing120.txt", "old110.txt", "old100.txt"}) {
        QTest::newRow((QByteArray(f) + " initial").constData()) << QString::fromLatin1(f) << false;
        QTest::newRow((QByteArray(f) + " recalc").constData()) << QString::fromLatin1(f) << true;
    }
}

void TestNetworkDesign::chainEqualsChainCalculation()
{
    QFETCH(QString, file);
    QFETCH(bool, recalc);
    const DetailDataFile::Content content =
        DetailDataFile::Load(QStringLiteral(PLUVIX_FIXTURES "/network/") + file);
    QVERIFY(content.segments.size() >= 2);
    SegmentList chain = content.segments;
    DetailDataFile::Content start = content;
    if (recalc) {
        // A re-calculation keeps the sizes of an initial calculation.
        QVERIFY(fx.run(chain, false).render);
        start.segments = chain;
    }
    const NetworkResult cr = fx.run(chain, recalc);
    QVERIFY2(cr.render && cr.error.isEmpty() && cr.segmentMessage.isEmpty(), qPrintable(cr.error + cr.segmentMessage));

    NetworkDocument doc = ChainDocument(start);
    doc.recalc = recalc;
    chainRules(doc);
    const NetworkDesignResult tr = compute(fx, doc);
    QVERIFY2(!tr.blocked && tr.inputError.isEmpty(), qPrintable(tr.inputError));
    QCOMPARE(tr.order.size(), chain.size());
    for (qsizetype i = 0; i < chain.size(); ++i) {
        QCOMPARE(tr.order.at(i), int(i));
        QVERIFY2(tr.segments.at(i).computed, qPrintable(tr.segments.at(i).error));
        const QString diff = firstDifference(tr.segments.at(i).calc, chain.at(i));
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("segment %1: ").arg(i) + diff));
    }
}

// Two branches 1→2→3 and 5→4→3 meet at 3 and drain by 3→6; ψ 0.5, P 1 a, t1 10 min.
// 2–3 adds 0.2 ha to 4 ha and comes out below 1–2 (never less than upstream governs);
// 4–3 adds 10 ha to 0.8 ha after a long slow run (the own area alone at t1 governs);
// 3–6 takes all 20 ha at the longer of the two path times.
void TestNetworkDesign::twoBranchesMeet()
{
    NetworkDocument doc;
    doc.settings.stormTime = QStringLiteral("10");
    for (const char *n : {"1", "2", "3", "4", "5"})
        doc.nodes.append(node(QString::fromLatin1(n)));
    doc.nodes.append(node(QStringLiteral("6"), std::nullopt, NodeKind::Outfall));
    auto pipe = [](double L, double F, double slope) {
        TDetailCalcData d = pipeSegment(L, F, 0.5, slope);
        d.D_重现期_y = 1;
        return d;
    };
    doc.segments = {seg("1", "2", pipe(300, 4, 1)), seg("2", "3", pipe(120, 0.2, 3)),
                    seg("5", "4", pipe(300, 0.8, 1)), seg("4", "3", pipe(100, 10, 3)),
                    seg("3", "6", pipe(100, 5, 3))};
    const NetworkDesignResult r = compute(fx, doc);
    QVERIFY(!r.blocked);
    QCOMPARE(r.failedCount(), 0);
    QCOMPARE(r.order.last(), 4);
    const auto &s12 = r.segments[0], &s23 = r.segments[1], &s54 = r.segments[2], &s43 = r.segments[3],
               &s36 = r.segments[4];
    const double q10 = beijingQ(1, 10);
    QVERIFY(std::fabs(s12.designFlow_ls() - 0.5 * 4 * q10) < 1e-9);
    QVERIFY(!s12.upstreamGoverns && !s12.ownAreaGoverns);

    const double t23 = 10 + 300 / s12.velocity_ms() / 60;
    QCOMPARE(s23.calc.D_汇流时间_min, t23);
    const double raw23 = 0.5 * 4.2 * beijingQ(1, t23);
    QVERIFY(raw23 < s12.designFlow_ls());
    QVERIFY(std::fabs(s23.areaFlow_ls - raw23) < 1e-9);
    QCOMPARE(s23.designFlow_ls(), s12.designFlow_ls());
    QVERIFY(s23.upstreamGoverns);

    QVERIFY(std::fabs(s54.designFlow_ls() - 0.5 * 0.8 * q10) < 1e-9);
    const double t43 = 10 + 300 / s54.velocity_ms() / 60;
    const double raw43 = 0.5 * 10.8 * beijingQ(1, t43);
    const double own43 = 0.5 * 10 * q10;
    QVERIFY(own43 > raw43);
    QVERIFY(std::fabs(s43.designFlow_ls() - own43) < 1e-9);
    QVERIFY(s43.ownAreaGoverns && !s43.upstreamGoverns);
    QVERIFY(s43.capacity_ls() >= own43);

    const double pathA = t23 + 120 / s23.velocity_ms() / 60, pathB = t43 + 100 / s43.velocity_ms() / 60;
    QVERIFY(std::fabs(pathA - pathB) > 0.01);
    const double t36 = std::max(pathA, pathB);
    QVERIFY(std::fabs(s36.calc.D_汇流时间_min - t36) < 1e-12);
    QCOMPARE(s36.totalArea_ha, 20.0);
    QCOMPARE(s36.calc.D_转输汇水面积_ha, 15.0);
    QVERIFY(std::fabs(s36.designFlow_ls() - 0.5 * 20 * beijingQ(1, t36)) < 1e-9);
    QVERIFY(!s36.upstreamGoverns && !s36.ownAreaGoverns);

    // With the two rules off, the raw flows stand.
    doc.rules.neverLessThanUpstream = false;
    doc.rules.ownAreaCheck = false;
    const NetworkDesignResult off = compute(fx, doc);
    QVERIFY(std::fabs(off.segments[1].designFlow_ls() - raw23) < 1e-9);
    QVERIFY(std::fabs(off.segments[3].designFlow_ls() - raw43) < 1e-9);
}

// Ground 100.85 at 1 and 100.62 at 2, start depth 0.8 m, DN300 250 m at 4 ‰ into DN400:
// inverts 100.05 → 99.05, the DN400 starts at 98.95 (crown matching), burial depth at
// 2 = 1.67 m. Node 3's ground falls 3 m: the next pipe keeps its cover and the 2.2 m
// step down is a drop that needs a drop manhole.
void TestNetworkDesign::crownMatchingAndDrop()
{
    NetworkDocument doc;
    doc.settings.stormTime = QStringLiteral("10");
    doc.recalc = true;
    doc.nodes = {node("1", 100.85), node("2", 100.62), node("3", 97.2), node("4", 96.8, NodeKind::Outfall)};
    doc.segments = {seg("1", "2", lockedPipe(50, 0.2, 4, 300)), seg("2", "3", lockedPipe(60, 0.2, 4, 400)),
                    seg("3", "4", lockedPipe(40, 0.2, 4, 400))};
    doc.segments[0].data.D_管段长度_m = 250;
    doc.segments[0].startDepth_m = 0.8;
    const NetworkDesignResult r = compute(fx, doc);
    QCOMPARE(r.failedCount(), 0);
    const SegmentDesign &a = r.segments[0], &b = r.segments[1], &c = r.segments[2];
    QVERIFY(a.hasElevations && b.hasElevations && c.hasElevations);
    QVERIFY(std::fabs(a.upInvert_m - 100.05) < 1e-9);
    QVERIFY(std::fabs(a.downInvert_m - 99.05) < 1e-9);
    QVERIFY(std::fabs(b.upInvert_m - 98.95) < 1e-9);
    QVERIFY(std::fabs(b.upDepth_m - 1.67) < 1e-9);
    QVERIFY(std::fabs(b.dropIn_m - 0.10) < 1e-9);
    QVERIFY(std::fabs(a.upCover_m - 0.5) < 1e-9);
    // 2–3 ends at 98.95 − 0.24 = 98.71; at 3 the cover allows 97.2 − 0.7 − 0.4 = 96.10.
    QVERIFY(std::fabs(b.downInvert_m - 98.71) < 1e-9);
    QVERIFY(std::fabs(c.upInvert_m - 96.10) < 1e-9);
    QVERIFY(std::fabs(c.dropIn_m - 2.61) < 1e-9);
    QVERIFY(std::fabs(r.nodes[2].invert_m - 96.10) < 1e-9);
    QVERIFY(std::fabs(r.nodes[3].invert_m - (96.10 - 0.16)) < 1e-9);
    bool dropRequired = false;
    for (const DesignCheck &k : r.checks)
        dropRequired = dropRequired || (k.kind == DesignCheck::DropRequired && k.node == 2);
    QVERIFY(dropRequired);
}

// One network (a re-calculation of locked diameters) that triggers every check once.
void TestNetworkDesign::everyCheck()
{
    NetworkDocument doc;
    doc.settings.stormTime = QStringLiteral("10");
    doc.recalc = true;
    doc.nodes = {node("A", 110), node("B", 109.8), node("C", 108.5), node("D", 108.45), node("E", 108.4),
                 node("F", 108.3, NodeKind::Outfall), node("G", 120), node("H", 119), node("X", 100)};
    doc.segments = {
        // A–B: start depth 0.9 leaves 0.4 m of cover over DN500 (cover); 120 m > 75 m (spacing).
        seg("A", "B", lockedPipe(120, 0.5, 3, 500)),
        // B–C: DN300 after DN500 at the same slope (reduction); below 300 (none: 300).
        seg("B", "C", lockedPipe(60, 0.5, 3, 300)),
        // C–D: 0.2 ‰ (slope and velocity low); 250 ha (area above 2 km²) in DN1200: too
        // small (capacity); the cover at C puts it 1.96 m below B–C (drop advised).
        seg("C", "D", lockedPipe(50, 250, 0.2, 1200)),
        // D–E: a zero length.
        seg("D", "E", lockedPipe(0, 0, 3, 1200)),
        // E–F: a DN200 (below the minimum diameter).
        seg("E", "F", lockedPipe(10, 0, 150, 1200)),
        // G–H–E: a steep plastic pipe (velocity high); at E the drop of H–E (required).
        seg("G", "H", lockedPipe(20, 0.1, 120, 300)), seg("H", "E", lockedPipe(30, 0.1, 5, 300))};
    doc.segments[0].startDepth_m = 0.9;
    doc.segments[4].data.D_管径mm = 200;
    const NetworkDesignResult r = compute(fx, doc);
    QVERIFY(!r.blocked);
    QMap<DesignCheck::Kind, QStringList> found;
    for (const DesignCheck &k : r.checks)
        found[k.kind].append(k.where + u' ' + k.rule);
    const QList<DesignCheck::Kind> expected = {
        DesignCheck::CoverLow,     DesignCheck::VelocityLow,  DesignCheck::VelocityHigh,   DesignCheck::CapacityLow,
        DesignCheck::DropRequired, DesignCheck::SpacingHigh,  DesignCheck::DiameterReduced, DesignCheck::DiameterBelowMin,
        DesignCheck::LengthZero,   DesignCheck::NodeUnconnected, DesignCheck::AreaTooLarge, DesignCheck::SlopeLow,
        DesignCheck::DropAdvised};
    for (DesignCheck::Kind k : expected)
        QVERIFY2(found.contains(k), qPrintable(QStringLiteral("check %1 missing").arg(int(k))));
    QVERIFY(found[DesignCheck::CoverLow].contains(QStringLiteral("管段 A-B GB 50014-2021 §5.3.7")));
    QVERIFY(found[DesignCheck::SpacingHigh].contains(QStringLiteral("管段 A-B GB 50014-2021 §5.4.4")));
    QVERIFY(found[DesignCheck::DiameterReduced].contains(QStringLiteral("管段 B-C GB 50014-2021 §5.2.11")));
    QVERIFY(found[DesignCheck::CapacityLow].contains(QStringLiteral("管段 C-D 过流能力（复算）")));
    QVERIFY(found[DesignCheck::AreaTooLarge].contains(QStringLiteral("管段 C-D GB 50014-2021 §4.1.7")));
    QCOMPARE(found[DesignCheck::AreaTooLarge].size(), 1); // only where the limit is first passed
    QVERIFY(found[DesignCheck::LengthZero].contains(QStringLiteral("管段 D-E 管段长度")));
    QVERIFY(found[DesignCheck::DiameterBelowMin].contains(QStringLiteral("管段 E-F GB 50014-2021 §5.2.10")));
    QVERIFY(found[DesignCheck::VelocityHigh].contains(QStringLiteral("管段 G-H GB 50014-2021 §5.2.5")));
    QVERIFY(found[DesignCheck::NodeUnconnected].contains(QStringLiteral("检查井 X 管网连通")));
    QCOMPARE(found[DesignCheck::DropRequired], QStringList{QStringLiteral("检查井 E GB 50014-2021 §5.5.1")});
    QCOMPARE(found[DesignCheck::DropAdvised], QStringList{QStringLiteral("检查井 C GB 50014-2021 §5.5.1")});
    QVERIFY(found[DesignCheck::VelocityLow].contains(QStringLiteral("管段 C-D GB 50014-2021 §5.2.7")));
    QVERIFY(found[DesignCheck::SlopeLow].contains(QStringLiteral("管段 C-D GB 50014-2021 §5.2.10")));
    for (const DesignCheck &k : r.checks)
        QVERIFY2(!k.message.isEmpty() && k.message.startsWith(k.where), qPrintable(k.message));
}

// A value and the limit it breaks never read the same: a full-flow velocity of
// 0.7496 m/s is not "0.75 小于 0.75".
void TestNetworkDesign::brokenLimitReadsApart_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("limit");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<QString>("limitText");
    QTest::newRow("apart at two") << 0.70 << 0.75 << 2 << QStringLiteral("0.70") << QStringLiteral("0.75");
    QTest::newRow("velocity just below") << 0.7496 << 0.75 << 2 << QStringLiteral("0.7496") << QStringLiteral("0.7500");
    QTest::newRow("cover just below") << 0.6995 << 0.7 << 2 << QStringLiteral("0.6995") << QStringLiteral("0.7000");
    QTest::newRow("slope at three") << 2.9996 << 3.0 << 3 << QStringLiteral("2.9996") << QStringLiteral("3.0000");
    QTest::newRow("equal stays equal") << 2.0 << 2.0 << 2 << QStringLiteral("2.00") << QStringLiteral("2.00");
    QTest::newRow("at most six") << 0.75 - 1e-9 << 0.75 << 2 << QStringLiteral("0.750000") << QStringLiteral("0.750000");
}

void TestNetworkDesign::brokenLimitReadsApart()
{
    QFETCH(double, value);
    QFETCH(double, limit);
    QFETCH(int, decimals);
    QFETCH(QString, valueText);
    QFETCH(QString, limitText);
    const auto [v, l] = DesignTable::ApartTexts(value, limit, decimals);
    QCOMPARE(v, valueText);
    QCOMPARE(l, limitText);
}

void TestNetworkDesign::structuralErrors_data()
{
    QTest::addColumn<QStringList>("nodes"); // label:kind (o = outfall)
    QTest::addColumn<QStringList>("segments"); // from>to
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("loop") << QStringList{"1", "2", "3", "4:o"} << QStringList{"1>2", "2>3", "3>1"}
                          << int(NetworkProblem::Loop) << QStringLiteral("管网中有环路：1 → 2 → 3 → 1");
    QTest::newRow("two outfalls") << QStringList{"1", "2:o", "3:o"} << QStringList{"1>2"}
                                  << int(NetworkProblem::SeveralOutfalls)
                                  << QStringLiteral("管网有多个出水口：“2”和“3”，只能有一个");
    QTest::newRow("no outfall") << QStringList{"1", "2"} << QStringList{"1>2"} << int(NetworkProblem::NoOutfall)
                                << QStringLiteral("管网没有出水口：请把一个检查井的类型设为出水口");
    QTest::newRow("two outgoing") << QStringList{"1", "2", "3:o"} << QStringList{"1>2", "1>3", "2>3"}
                                  << int(NetworkProblem::TwoOutgoing)
                                  << QStringLiteral("检查井“1”接出了两条管段“1-2”和“1-3”：每个检查井只能有一条出水管段");
    QTest::newRow("unknown node") << QStringList{"1", "2:o"} << QStringList{"1>9"} << int(NetworkProblem::UnknownNode)
                                  << QStringLiteral("管段“1-9”的终点“9”不在检查井表中");
    QTest::newRow("duplicate") << QStringList{"1", "1", "2:o"} << QStringList{"1>2"}
                               << int(NetworkProblem::DuplicateNode) << QStringLiteral("检查井编号“1”重复");
    QTest::newRow("from outfall") << QStringList{"1", "2:o"} << QStringList{"1>2", "2>1"}
                                  << int(NetworkProblem::OutfallOutgoing)
                                  << QStringLiteral("出水口“2”不能再接出管段“2-1”");
}

void TestNetworkDesign::structuralErrors()
{
    QFETCH(QStringList, nodes);
    QFETCH(QStringList, segments);
    QFETCH(int, kind);
    QFETCH(QString, message);
    NetworkDocument doc;
    doc.settings.stormTime = QStringLiteral("10");
    for (const QString &n : nodes)
        doc.nodes.append(node(n.section(u':', 0, 0), std::nullopt,
                              n.endsWith(QStringLiteral(":o")) ? NodeKind::Outfall : NodeKind::Manhole));
    for (const QString &s : segments)
        doc.segments.append(seg(s.section(u'>', 0, 0), s.section(u'>', 1, 1), pipeSegment(50, 1, 0.6)));
    const NetworkDesignResult r = compute(fx, doc);
    QVERIFY(r.blocked);
    QVERIFY(r.segments.isEmpty());
    QStringList messages;
    bool found = false;
    for (const NetworkProblem &p : r.problems) {
        messages.append(p.message);
        found = found || (p.kind == kind && p.message == message && p.blocking);
    }
    QVERIFY2(found, qPrintable(messages.join(u'\n')));
}

// A segment that cannot be sized stops only what lies downstream of it.
void TestNetworkDesign::failingBranchLeavesOthers()
{
    NetworkDocument doc;
    doc.settings.stormTime = QStringLiteral("10");
    doc.nodes = {node("1"), node("2"), node("3"), node("4", std::nullopt, NodeKind::Outfall), node("5"), node("6")};
    TDetailCalcData huge = pipeSegment(50, 5000, 0.9, 0.5); // beyond the largest catalogue pipe
    doc.segments = {seg("1", "2", huge), seg("2", "3", pipeSegment(50, 1, 0.6)), seg("3", "4", pipeSegment(50, 1, 0.6)),
                    seg("5", "6", pipeSegment(50, 1, 0.6)), seg("6", "4", pipeSegment(50, 1, 0.6))};
    const NetworkDesignResult r = compute(fx, doc);
    QVERIFY(!r.blocked);
    QVERIFY(!r.segments[0].computed);
    QVERIFY2(r.segments[0].error.contains(QStringLiteral("流量超出了所选管材的管径上限")), qPrintable(r.segments[0].error));
    QVERIFY(!r.segments[1].computed && !r.segments[2].computed);
    QCOMPARE(r.segments[1].error, QStringLiteral("管段\"2-3\"未计算：上游管段“1-2”没有算出"));
    QVERIFY(r.segments[3].computed && r.segments[4].computed);
    QCOMPARE(r.failedCount(), 3);
}

// Extra flows are carried on to every segment downstream (the rule off: only where they
// enter), and add exactly their value.
void TestNetworkDesign::extraFlowCarried()
{
    NetworkDocument doc;
    doc.settings.stormTime = QStringLiteral("10");
    doc.nodes = {node("1"), node("2"), node("3", std::nullopt, NodeKind::Outfall)};
    TDetailCalcData first = pipeSegment(50, 1, 0.6);
    first.D_附加流量_ls = 25;
    doc.segments = {seg("1", "2", first), seg("2", "3", pipeSegment(50, 1, 0.6))};
    doc.rules.neverLessThanUpstream = false;
    doc.rules.ownAreaCheck = false;
    const NetworkDesignResult on = compute(fx, doc);
    doc.rules.extraFlowCarried = false;
    const NetworkDesignResult off = compute(fx, doc);
    QCOMPARE(on.segments[0].designFlow_ls(), on.segments[0].areaFlow_ls + 25);
    QCOMPARE(on.segments[1].extraFlow_ls, 25.0);
    QCOMPARE(on.segments[1].designFlow_ls(), on.segments[1].areaFlow_ls + 25);
    QCOMPARE(off.segments[1].extraFlow_ls, 0.0);
    QCOMPARE(off.segments[1].designFlow_ls(), off.segments[1].areaFlow_ls);
}

QTEST_GUILESS_MAIN(TestNetworkDesign)
#include "tst_networkdesign.moc"
