#include "netdesign/NetworkDesign.h"

#include "base/CoreError.h"
#include "base/NumberText.h"
#include "calc/CalcInputs.h"
#include "calc/CalcModes.h"
#include "calc/StormCalcCore.h"
#include "hydraulics/PipeCatalogue.h"
#include "netdesign/DesignTable.h"
#include "network/SegmentStep.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

bool isZero(double x) { return std::fabs(x) <= 1e-12; }

QString num(double x, int decimals) { return FormatDecimals(decimals, x); }

// pattern with its two lowest placeholders the value and the limit it breaks, never
// written as the same text (DesignTable::ApartTexts).
QString withApart(const QString &pattern, double value, double limit, int decimals)
{
    const auto [v, l] = DesignTable::ApartTexts(value, limit, decimals);
    return pattern.arg(v, l);
}

// The maximum velocity of a ditch by its lining, read from its roughness n, at a flow
// depth of 0.4 m–1.0 m, and the factor of other depths (GB 50014-2021 §5.2.6). The
// lining is not entered, so the roughness decides and the lower limit of a range is
// taken: n ≤ 0.014 concrete 4.0 m/s; ≤ 0.017 mortared stone or brick 3.0; ≤ 0.025
// dry-laid stone 2.0; rougher: earth (silty clay) 1.0.
double ditchMaxVelocity(double n, double depth)
{
    double v = n <= 0.014 + 1e-9 ? 4.0 : n <= 0.017 + 1e-9 ? 3.0 : n <= 0.025 + 1e-9 ? 2.0 : 1.0;
    if (depth < 0.4)
        v *= 0.85;
    else if (depth >= 2.0)
        v *= 1.40;
    else if (depth > 1.0)
        v *= 1.25;
    return v;
}

class DesignRun {
public:
    DesignRun(StormCalcCore &core, const NetworkDocument &doc, const NetworkInputs &in, NetworkDesignResult &r)
        : m_core(core), m_doc(doc), m_in(in), m_r(r), m_step(core, NetworkCalcRequest(in))
    {
    }
    void run();

private:
    bool prepare();
    void computeSegment(int j);
    void applySizingRules(int j, SegmentDesign &s, const QString &label);
    void elevations();
    void checks();
    void addCheck(DesignCheck::Kind kind, int seg, int node, const QString &rule, double value, double limit,
                  const QString &message);
    QString segWhere(int j) const { return QStringLiteral("管段 ") + m_doc.segmentName(j); }
    QString nodeWhere(int i) const { return QStringLiteral("检查井 ") + m_doc.nodes.at(i).label; }
    double minCover(int j) const
    {
        return m_doc.segments.at(j).place == CoverPlace::Footway ? m_doc.rules.minCoverFootway_m
                                                                 : m_doc.rules.minCoverCarriageway_m;
    }
    const PipeCatalogueEntry &entryOf(const SegmentDesign &s) { return m_step.entry(s.calc.D_管道材质.trimmed()); }
    QList<double> catalogueDiameters(const SegmentDesign &s);

    StormCalcCore &m_core;
    const NetworkDocument &m_doc;
    const NetworkInputs &m_in;
    NetworkDesignResult &m_r;
    SegmentStep m_step;
    QList<QList<int>> m_incoming; // per node: segments draining into it
    QList<int> m_outgoing;        // per node: its outgoing segment or −1
    double m_t1 = 0;
    QHash<double, double> m_qAtT1;                 // q at t1 by recurrence period
    QHash<QString, QList<double>> m_diameters;     // catalogue diameters by material
};

void DesignRun::addCheck(DesignCheck::Kind kind, int seg, int node, const QString &rule, double value, double limit,
                         const QString &message)
{
    DesignCheck c;
    c.kind = kind;
    c.segment = seg;
    c.node = node;
    c.where = seg >= 0 ? segWhere(seg) : nodeWhere(node);
    c.rule = rule;
    c.value = value;
    c.limit = limit;
    c.message = c.where + QStringLiteral("：") + message;
    m_r.checks.append(c);
}

bool DesignRun::prepare()
{
    const qsizetype nn = m_doc.nodes.size(), ns = m_doc.segments.size();
    QHash<QString, int> index;
    index.reserve(nn);
    for (qsizetype i = 0; i < nn; ++i)
        index.insert(m_doc.nodes.at(i).label, int(i));
    m_incoming.resize(nn);
    m_outgoing.fill(-1, nn);
    m_r.nodes.resize(nn);
    m_r.segments.resize(ns);
    for (qsizetype j = 0; j < ns; ++j) {
        const NetSegment &seg = m_doc.segments.at(j);
        SegmentDesign &s = m_r.segments[j];
        s.fromNode = index.value(seg.from, -1);
        s.toNode = index.value(seg.to, -1);
        s.calc = seg.data;
        s.isDitch = IsDitch(seg.data.D_管道材质.trimmed());
        m_incoming[s.toNode].append(int(j));
        m_outgoing[s.fromNode] = int(j);
        m_r.totalLength_m += seg.data.D_管段长度_m;
        m_r.totalArea_ha += seg.data.D_本段汇水面积_ha;
    }
    // Topological order: a node is visited once every segment into it is placed.
    QList<int> pending(nn, 0);
    for (qsizetype i = 0; i < nn; ++i)
        pending[i] = int(m_incoming.at(i).size());
    QList<int> ready;
    ready.reserve(nn);
    for (qsizetype i = 0; i < nn; ++i)
        if (pending.at(i) == 0)
            ready.append(int(i));
    m_r.order.reserve(ns);
    for (qsizetype k = 0; k < ready.size(); ++k) {
        const int j = m_outgoing.at(ready.at(k));
        if (j < 0)
            continue;
        m_r.order.append(j);
        const int v = m_r.segments.at(j).toNode;
        if (--pending[v] == 0)
            ready.append(v);
    }

    // The default slope, read only when a segment needs it.
    std::optional<double> defaultSlope;
    for (SegmentDesign &s : m_r.segments) {
        if (!isZero(s.calc.D_坡度千分之))
            continue;
        if (!defaultSlope) {
            double v = 0;
            if (!NumberText::TryParse(m_in.texts.hengGuanPoDu, &v)) {
                m_r.inputError = QStringLiteral("默认坡度“%1”不是有效的数值").arg(m_in.texts.hengGuanPoDu);
                return false;
            }
            defaultSlope = v;
        }
        s.calc.D_坡度千分之 = *defaultSlope;
    }
    for (SegmentDesign &s : m_r.segments)
        s.calc.D_管道坡降_m = s.calc.D_坡度千分之 * s.calc.D_管段长度_m / 1000;

    TAllData &d = m_core.allData();
    CalcInputTexts texts = m_in.texts;
    texts.mode = 4;
    if (std::optional<CalcInputError> bad = ReadCalcInputs(d, texts)) {
        m_r.inputError = bad->text();
        return false;
    }
    d.A_是复算 = m_in.recalc;
    m_t1 = d.A_地面集水时间t1;
    return true;
}

QList<double> DesignRun::catalogueDiameters(const SegmentDesign &s)
{
    const QString material = s.calc.D_管道材质.trimmed();
    auto it = m_diameters.constFind(material);
    if (it != m_diameters.cend())
        return *it;
    QList<double> out;
    for (const QString &t : entryOf(s).diameters) {
        double v = 0;
        if (NumberText::TryParse(t.trimmed(), &v) && v > 0)
            out.append(v);
    }
    m_diameters.insert(material, out);
    return out;
}

// GB 50014-2021 §5.2.10 (minimum diameter) and §5.2.11 (a smaller diameter downstream
// only where steeper, by at most two catalogue steps): the initial sizing raises the
// diameter the flow needs to the smallest the rules allow.
void DesignRun::applySizingRules(int j, SegmentDesign &s, const QString &label)
{
    if (s.isDitch || m_in.recalc || !m_doc.rules.sizeWithRules)
        return;
    const QList<double> dia = catalogueDiameters(s);
    if (dia.isEmpty())
        return;
    double need = m_doc.rules.minDiameter_mm;
    for (int k : m_incoming.at(s.fromNode)) {
        const SegmentDesign &up = m_r.segments.at(k);
        if (!up.computed || up.isDitch)
            continue;
        if (s.calc.D_坡度千分之 > up.calc.D_坡度千分之) {
            // The catalogue position of the upstream diameter, less the allowed steps.
            qsizetype pos = 0;
            while (pos < dia.size() && dia.at(pos) < up.calc.D_管径mm - 1e-9)
                ++pos;
            pos = std::max<qsizetype>(0, pos - m_doc.rules.maxReductionSteps);
            need = std::max(need, dia.at(std::min(pos, dia.size() - 1)));
        } else {
            need = std::max(need, up.calc.D_管径mm);
        }
    }
    if (s.calc.D_管径mm >= need - 1e-9)
        return;
    auto it = std::find_if(dia.begin(), dia.end(), [&](double v) { return v >= need - 1e-9; });
    if (it == dia.end())
        return; // the catalogue ends below; the check lists the smaller diameter
    m_step.sizePipeAt(s.calc, label, *it);
    s.diameterRaised = true;
    Q_UNUSED(j);
}

void DesignRun::computeSegment(int j)
{
    SegmentDesign &s = m_r.segments[j];
    const QString label = u'"' + m_doc.segmentName(j) + u'"';
    const QList<int> &in = m_incoming.at(s.fromNode);
    for (int k : in) {
        if (!m_r.segments.at(k).computed) {
            s.error = QStringLiteral("管段%1未计算：上游管段“%2”没有算出").arg(label, m_doc.segmentName(k));
            return;
        }
    }
    TDetailCalcData &c = s.calc;
    const double F = c.D_本段汇水面积_ha;
    double T = 0, tIn = m_t1, extra = c.D_附加流量_ls, maxIn = 0;
    for (int k : in) {
        const SegmentDesign &u = m_r.segments.at(k);
        T += u.calc.D_本段汇水面积_ha + u.calc.D_转输汇水面积_ha;
    }
    c.D_转输汇水面积_ha = T;
    s.totalArea_ha = F + T;
    if (in.isEmpty()) {
        c.D_平均径流系数 = c.D_径流系数;
    } else {
        if (isZero(F + T))
            throw CoreError(QStringLiteral("管段%1的本段面积与转输面积都为0，无法计算平均径流系数").arg(label));
        double psi = c.D_径流系数 * F / (F + T);
        bool first = true;
        for (int k : in) {
            const SegmentDesign &u = m_r.segments.at(k);
            const double Ti = u.calc.D_本段汇水面积_ha + u.calc.D_转输汇水面积_ha;
            psi = psi + u.calc.D_平均径流系数 * Ti / (F + T);
            // The longest path reaching the upstream node decides the duration.
            const double t = u.calc.D_汇流时间_min + u.calc.D_管内时间_min;
            tIn = first ? t : std::max(tIn, t);
            first = false;
            if (m_doc.rules.extraFlowCarried)
                extra += u.extraFlow_ls;
            maxIn = std::max(maxIn, u.calc.D_设计流量_ls);
        }
        c.D_平均径流系数 = psi;
    }
    c.D_汇流时间_min = tIn;
    s.extraFlow_ls = extra;

    // Practice: the own area alone at t1 where it joins upstream area.
    // q at t1 depends on P alone: the driver runs once per recurrence period.
    double ownLs = -1, ownM3s = 0;
    if (m_doc.rules.ownAreaCheck && !in.isEmpty() && F > 0) {
        auto q1 = m_qAtT1.constFind(c.D_重现期_y);
        if (q1 == m_qAtT1.cend()) {
            TDetailCalcData own = c;
            own.D_转输汇水面积_ha = 0;
            own.D_平均径流系数 = c.D_径流系数;
            own.D_汇流时间_min = m_t1;
            m_step.rain(own, label);
            q1 = m_qAtT1.insert(c.D_重现期_y, own.D_暴雨强度_lsha);
        }
        ownLs = *q1 * c.D_径流系数 * F + extra;
        ownM3s = ownLs / 1000;
        s.ownAreaFlow_ls = ownLs;
    }
    const SegmentRain rain = m_step.rain(c, label);
    s.areaFlow_ls = rain.flowLs;
    double Q = rain.flowLs + extra;
    double Qm3s = rain.flowM3s + extra / 1000;
    if (ownLs > Q) {
        Q = ownLs;
        Qm3s = ownM3s;
        s.ownAreaGoverns = true;
    }
    // Practice: never less than the largest incoming segment.
    if (m_doc.rules.neverLessThanUpstream && maxIn > Q) {
        Q = maxIn;
        Qm3s = maxIn / 1000;
        s.upstreamGoverns = true;
        s.ownAreaGoverns = false;
    }
    c.D_设计流量_ls = Q;
    m_step.size(c, label, Q, Qm3s);
    applySizingRules(j, s, label);
    m_step.flowTime(c, label);
    s.computed = true;
}

void DesignRun::run()
{
    if (!prepare())
        return;
    for (int j : std::as_const(m_r.order)) {
        try {
            computeSegment(j);
        } catch (const SegmentStop &stop) {
            m_r.segments[j].error = QString(stop.message).replace(QStringLiteral("\r\n"), QString());
        } catch (const CoreError &e) {
            m_r.segments[j].error = e.message();
        }
    }
    elevations();
    checks();
}

void DesignRun::elevations()
{
    const DesignRules &rules = m_doc.rules;
    for (int j : std::as_const(m_r.order)) {
        SegmentDesign &s = m_r.segments[j];
        const NetSegment &seg = m_doc.segments.at(j);
        if (!s.computed)
            continue;
        const TDetailCalcData &c = s.calc;
        s.height_m = s.isDitch ? c.D_沟深度_m : (c.D_内径mm > 0 ? c.D_内径mm : c.D_管径mm) / 1000;
        const NetNode &up = m_doc.nodes.at(s.fromNode), &down = m_doc.nodes.at(s.toNode);
        if (!up.ground_m || !down.ground_m)
            continue;
        s.upGround_m = *up.ground_m;
        s.downGround_m = *down.ground_m;
        // The deepest start the minimum cover allows (GB 50014-2021 §5.3.7); a ditch's
        // top (water depth plus 0.2 m freeboard, §5.2.4) at the ground.
        const double coverStart = s.isDitch ? s.upGround_m - s.height_m - 0.2
                                            : s.upGround_m - minCover(j) - s.height_m;
        double start = 0, highestIn = 0;
        bool fromUpstream = false;
        for (int k : m_incoming.at(s.fromNode)) {
            const SegmentDesign &u = m_r.segments.at(k);
            if (!u.hasElevations)
                continue;
            // Crown matching for pipes (full flow: the same as water-surface matching),
            // water-surface matching at the computed depth for ditches (GB 50014-2021
            // §5.3.1); never above an incoming invert.
            const double matched = std::min(u.downInvert_m + u.height_m - s.height_m, u.downInvert_m);
            start = fromUpstream ? std::min(start, matched) : matched;
            highestIn = fromUpstream ? std::max(highestIn, u.downInvert_m) : u.downInvert_m;
            fromUpstream = true;
        }
        if (!fromUpstream)
            start = seg.startDepth_m ? s.upGround_m - *seg.startDepth_m : coverStart;
        else
            start = std::min(start, coverStart); // the minimum cover at this manhole; the rest is a drop
        s.upInvert_m = start;
        s.downInvert_m = start - c.D_管道坡降_m;
        s.dropIn_m = fromUpstream ? std::max(0.0, highestIn - start) : 0;
        s.upDepth_m = s.upGround_m - s.upInvert_m;
        s.downDepth_m = s.downGround_m - s.downInvert_m;
        s.upCover_m = s.upDepth_m - s.height_m;
        s.downCover_m = s.downDepth_m - s.height_m;
        s.hasElevations = true;
        NodeDesign &n = m_r.nodes[s.fromNode];
        n.hasInvert = true;
        n.invert_m = start;
        n.drop_m = s.dropIn_m;
        Q_UNUSED(rules);
    }
    // The outfall and other ends: the lowest arriving invert.
    for (qsizetype i = 0; i < m_r.nodes.size(); ++i) {
        NodeDesign &n = m_r.nodes[i];
        if (n.hasInvert)
            continue;
        for (int k : m_incoming.at(i)) {
            const SegmentDesign &u = m_r.segments.at(k);
            if (!u.hasElevations)
                continue;
            n.invert_m = n.hasInvert ? std::min(n.invert_m, u.downInvert_m) : u.downInvert_m;
            n.hasInvert = true;
        }
    }
}

void DesignRun::checks()
{
    const DesignRules &R = m_doc.rules;
    const QString gb = QStringLiteral("GB 50014-2021 ");
    for (const NetworkProblem &p : std::as_const(m_r.problems)) {
        if (p.kind == NetworkProblem::Unconnected) {
            m_r.nodes[p.node].connected = false;
            addCheck(DesignCheck::NodeUnconnected, -1, p.node, QStringLiteral("管网连通"), 0, 0, p.message);
        }
    }
    for (int j = 0; j < m_r.segments.size(); ++j) {
        const SegmentDesign &s = m_r.segments.at(j);
        const TDetailCalcData &c = s.calc;
        if (c.D_管段长度_m <= 0)
            addCheck(DesignCheck::LengthZero, j, -1, QStringLiteral("管段长度"), c.D_管段长度_m, 0,
                     QStringLiteral("管段长度为%1 m，请输入实际长度").arg(num(c.D_管段长度_m, 2)));
        if (!s.computed) {
            addCheck(DesignCheck::SegmentFailed, j, -1, QStringLiteral("计算"), 0, 0, s.error);
            continue;
        }
        // GB 50014-2021 §4.1.7: the rational method up to 2 km²; reported where the
        // limit is first passed on each path.
        if (s.totalArea_ha > R.maxRationalArea_ha) {
            bool first = true;
            for (int k : m_incoming.at(s.fromNode))
                first = first && m_r.segments.at(k).totalArea_ha <= R.maxRationalArea_ha;
            if (first)
                addCheck(DesignCheck::AreaTooLarge, j, -1, gb + QStringLiteral("§4.1.7"), s.totalArea_ha,
                         R.maxRationalArea_ha,
                         QStringLiteral("汇水面积%1 ha 大于 %2 ha（2 km²），应采用数学模型法计算设计流量，"
                                        "推理公式法的结果仅供参考（可导出 SWMM 模型文件计算）")
                             .arg(num(s.totalArea_ha, 2), num(R.maxRationalArea_ha, 2)));
        }
        if (c.D_排水能力_ls < c.D_设计流量_ls - 1e-9)
            addCheck(DesignCheck::CapacityLow, j, -1, QStringLiteral("过流能力（复算）"), c.D_排水能力_ls,
                     c.D_设计流量_ls,
                     withApart(QStringLiteral("过流能力 %1 L/s 小于设计流量 %2 L/s"),
                         c.D_排水能力_ls, c.D_设计流量_ls, 2));
        const double v = c.D_流速_ms;
        if (s.isDitch) {
            if (v < R.minVelocityDitch_ms)
                addCheck(DesignCheck::VelocityLow, j, -1, gb + QStringLiteral("§5.2.7"), v, R.minVelocityDitch_ms,
                         withApart(QStringLiteral("明渠流速 %1 m/s 小于最小设计流速 %2 m/s"),
                             v, R.minVelocityDitch_ms, 2));
            const double vmax = ditchMaxVelocity(c.D_粗糙系数, c.D_沟深度_m);
            if (v > vmax)
                addCheck(DesignCheck::VelocityHigh, j, -1, gb + QStringLiteral("§5.2.6"), v, vmax,
                         withApart(QStringLiteral("明渠流速 %1 m/s 大于最大设计流速 %2 m/s（按粗糙系数判断衬砌）"),
                             v, vmax, 2));
            continue;
        }
        const PipeCatalogueEntry &e = entryOf(s);
        const bool metal = e.pipeType.contains(u'钢') || e.pipeType.contains(u'铁');
        // Concrete pipes count as "other" pipes whatever type the catalogue gives them.
        const bool plastic = e.pipeType.contains(QStringLiteral("塑料")) && !e.name.contains(QStringLiteral("混凝土"));
        if (v < R.minVelocityPipe_ms)
            addCheck(DesignCheck::VelocityLow, j, -1, gb + QStringLiteral("§5.2.7"), v, R.minVelocityPipe_ms,
                     withApart(QStringLiteral("满流流速 %1 m/s 小于最小设计流速 %2 m/s"),
                         v, R.minVelocityPipe_ms, 2));
        const double vmax = metal ? R.maxVelocityMetal_ms : R.maxVelocityNonMetal_ms;
        if (v > vmax)
            addCheck(DesignCheck::VelocityHigh, j, -1, gb + QStringLiteral("§5.2.5"), v, vmax,
                     withApart(QStringLiteral("流速 %2 m/s 大于%1最大设计流速 %3 m/s")
                                   .arg(metal ? QStringLiteral("金属管") : QStringLiteral("非金属管")),
                               v, vmax, 2));
        const double minSlope = plastic ? R.minSlopePlastic_permille : R.minSlopeOther_permille;
        if (c.D_坡度千分之 < minSlope - 1e-9)
            addCheck(DesignCheck::SlopeLow, j, -1, gb + QStringLiteral("§5.2.10"), c.D_坡度千分之, minSlope,
                     withApart(QStringLiteral("坡度 %2‰ 小于%1最小设计坡度 %3‰")
                                   .arg(plastic ? QStringLiteral("塑料管") : QStringLiteral("该管材")),
                               c.D_坡度千分之, minSlope, 3));
        if (c.D_管径mm < R.minDiameter_mm - 1e-9)
            addCheck(DesignCheck::DiameterBelowMin, j, -1, gb + QStringLiteral("§5.2.10"), c.D_管径mm,
                     R.minDiameter_mm,
                     QStringLiteral("管径 %1 mm 小于雨水管最小管径 %2 mm").arg(num(c.D_管径mm, 0), num(R.minDiameter_mm, 0)));
        for (int k : m_incoming.at(s.fromNode)) {
            const SegmentDesign &u = m_r.segments.at(k);
            if (!u.computed || u.isDitch || c.D_管径mm >= u.calc.D_管径mm - 1e-9)
                continue;
            const QList<double> dia = catalogueDiameters(s);
            const auto steps = std::count_if(dia.begin(), dia.end(), [&](double x) {
                return x >= c.D_管径mm - 1e-9 && x < u.calc.D_管径mm - 1e-9;
            });
            if (c.D_坡度千分之 <= u.calc.D_坡度千分之 || steps > R.maxReductionSteps)
                addCheck(DesignCheck::DiameterReduced, j, -1, gb + QStringLiteral("§5.2.11"), c.D_管径mm,
                         u.calc.D_管径mm,
                         QStringLiteral("管径 %1 mm 小于上游管段“%2”的 %3 mm（只有坡度变陡时才可减小，且不超过%4级）")
                             .arg(num(c.D_管径mm, 0), m_doc.segmentName(k), num(u.calc.D_管径mm, 0))
                             .arg(R.maxReductionSteps));
        }
        // GB 50014-2021 §5.4.4: manhole spacing on a straight run by diameter.
        const double D = c.D_管径mm;
        const double spacing = D <= 600 ? R.spacingUpTo600_m
                               : D <= 1000 ? R.spacingUpTo1000_m
                               : D <= 1500 ? R.spacingUpTo1500_m
                                           : R.spacingAbove1500_m;
        if (c.D_管段长度_m > spacing + 1e-9)
            addCheck(DesignCheck::SpacingHigh, j, -1, gb + QStringLiteral("§5.4.4"), c.D_管段长度_m, spacing,
                     // The limit in whole metres, unless the length would read as the limit.
                     num(c.D_管段长度_m, 2) == num(spacing, 2)
                         ? withApart(QStringLiteral("检查井间距 %2 m 大于管径 %1 mm 的最大间距 %3 m").arg(num(D, 0)),
                                     c.D_管段长度_m, spacing, 2)
                         : QStringLiteral("检查井间距 %1 m 大于管径 %2 mm 的最大间距 %3 m")
                               .arg(num(c.D_管段长度_m, 2), num(D, 0), num(spacing, 0)));
        if (s.hasElevations) {
            const double minC = minCover(j);
            const QString road = m_doc.segments.at(j).place == CoverPlace::Footway ? QStringLiteral("人行道")
                                                                                   : QStringLiteral("车行道");
            const double cover = std::min(s.upCover_m, s.downCover_m);
            if (cover < minC - 1e-9)
                addCheck(DesignCheck::CoverLow, j, -1, gb + QStringLiteral("§5.3.7"), cover, minC,
                         withApart(QStringLiteral("%1端覆土深度 %3 m 小于%2下的最小覆土深度 %4 m")
                                       .arg(s.upCover_m <= s.downCover_m ? QStringLiteral("上") : QStringLiteral("下"),
                                            road),
                                   cover, minC, 2));
        }
    }
    // GB 50014-2021 §5.5.1: drops at manholes.
    for (int j = 0; j < m_r.segments.size(); ++j) {
        const SegmentDesign &s = m_r.segments.at(j);
        if (!s.hasElevations || s.dropIn_m < R.dropAdvised_m - 1e-9)
            continue;
        const bool required = s.dropIn_m > R.dropRequired_m + 1e-9;
        addCheck(required ? DesignCheck::DropRequired : DesignCheck::DropAdvised, -1, s.fromNode,
                 gb + QStringLiteral("§5.5.1"), s.dropIn_m, required ? R.dropRequired_m : R.dropAdvised_m,
                 required ? withApart(QStringLiteral("跌落 %1 m 大于 %2 m，应设跌水井"), s.dropIn_m, R.dropRequired_m, 2)
                          : QStringLiteral("跌落 %1 m，宜设跌水井（%2～%3 m）")
                                .arg(num(s.dropIn_m, 2), num(R.dropAdvised_m, 2), num(R.dropRequired_m, 2)));
    }
}

} // namespace

int NetworkDesignResult::failedCount() const
{
    int n = 0;
    for (const SegmentDesign &s : segments)
        n += s.computed ? 0 : 1;
    return n;
}

NetworkInputs NetworkInputsOf(const NetworkDocument &doc, int selectedFormula, bool mainFormulaFirst)
{
    NetworkInputs in;
    in.texts = DefaultInputTexts(4);
    in.texts.repeatYear = doc.settings.repeatYear;
    in.texts.stormTime = doc.settings.stormTime;
    in.texts.hengGuanPoDu = doc.settings.defaultSlope;
    in.texts.calcByInner = doc.settings.calcByInner;
    if (!doc.settings.material.isEmpty())
        in.texts.material = doc.settings.material;
    in.texts.province = doc.settings.province;
    in.texts.city = doc.settings.city;
    in.selectedFormula = selectedFormula;
    in.mainFormulaFirst = mainFormulaFirst;
    in.recalc = doc.recalc;
    return in;
}

NetworkDesignResult ComputeNetworkDesign(StormCalcCore &core, const NetworkDocument &doc, const NetworkInputs &in)
{
    NetworkDesignResult r;
    r.problems = ValidateNetwork(doc);
    for (const NetworkProblem &p : std::as_const(r.problems))
        r.blocked = r.blocked || p.blocking;
    if (r.blocked)
        return r;
    try {
        DesignRun run(core, doc, in, r);
        run.run();
    } catch (const CoreError &e) {
        r.inputError = e.message();
    } catch (const std::exception &e) {
        r.inputError = QString::fromLocal8Bit(e.what());
    }
    return r;
}
