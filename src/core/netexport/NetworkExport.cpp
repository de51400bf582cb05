#include "netexport/NetworkExport.h"

#include "base/CoreError.h"
#include "base/NumberText.h"
#include "calc/StormCalcCore.h"
#include "design/IntensityRelation.h"
#include "hydraulics/PipeCatalogue.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// GB 50014-2021 §5.2.4: 0.2 m of freeboard above a ditch's design water depth.
constexpr double DitchFreeboard = 0.2;

// Node label → index (the first node of a label, as NetworkDocument::nodeIndex finds it):
// one look-up per segment, not a walk over the nodes (an edit of 1 000 segments redraws
// the profile).
QHash<QString, int> nodeIndexes(const NetworkDocument &doc)
{
    QHash<QString, int> index;
    index.reserve(doc.nodes.size());
    for (qsizetype i = doc.nodes.size(); i-- > 0;)
        index.insert(doc.nodes.at(i).label, int(i));
    return index;
}

QList<int> outgoing(const NetworkDocument &doc, const QHash<QString, int> &index)
{
    QList<int> out(doc.nodes.size(), -1);
    for (qsizetype j = 0; j < doc.segments.size(); ++j) {
        const int from = index.value(doc.segments[j].from, -1);
        if (from >= 0 && out[from] < 0)
            out[from] = int(j);
    }
    return out;
}

void requireDesigned(const NetworkDocument &doc, const NetworkDesignResult &r, int j)
{
    if (r.blocked || j >= r.segments.size())
        throw CoreError(QStringLiteral("管网没有算出，请先改正管网结构再计算"));
    const SegmentDesign &s = r.segments[j];
    if (!s.computed)
        throw CoreError(QStringLiteral("管段%1没有算出%2").arg(doc.segmentName(j),
                                                           s.error.isEmpty() ? QString() : u'：' + s.error));
}

double ditchHeight(const SegmentDesign &s) { return s.height_m + DitchFreeboard; }

QString sizeText(const SegmentDesign &s)
{
    const TDetailCalcData &c = s.calc;
    if (!s.isDitch) {
        const QString prefix = c.D_管径前缀.trimmed().isEmpty() ? QStringLiteral("DN") : c.D_管径前缀.trimmed();
        return prefix + QString::number(c.D_管径mm, 'g', 6);
    }
    QString t = QStringLiteral("B%1×H%2").arg(QString::number(c.D_沟底宽_m, 'f', 2), QString::number(ditchHeight(s), 'f', 2));
    if (IsTrapezoidDitch(c.D_管道材质.trimmed()))
        t += QStringLiteral(" m=") + QString::number(c.D_沟边坡系数, 'g', 4);
    return t;
}

} // namespace

QList<int> NetworkPathNodes(const NetworkDocument &doc, const QString &fromNode)
{
    const QHash<QString, int> index = nodeIndexes(doc);
    int node = index.value(fromNode.trimmed(), -1);
    if (node < 0)
        throw CoreError(QStringLiteral("管网中没有检查井“%1”").arg(fromNode));
    const QList<int> out = outgoing(doc, index);
    if (out[node] < 0)
        throw CoreError(QStringLiteral("检查井“%1”没有下游管段，无法绘制纵断面").arg(fromNode));
    QList<int> path{node};
    QSet<int> seen{node};
    while (out[node] >= 0) {
        node = index.value(doc.segments[out[node]].to, -1);
        if (node < 0 || seen.contains(node))
            throw CoreError(QStringLiteral("从检查井“%1”向下游的路径不通向排出口").arg(fromNode));
        seen.insert(node);
        path.append(node);
    }
    return path;
}

ProfilePath NetworkProfilePath(const NetworkDocument &doc, const NetworkDesignResult &r, const QString &fromNode)
{
    const QList<int> nodes = NetworkPathNodes(doc, fromNode);
    const QList<int> out = outgoing(doc, nodeIndexes(doc));
    ProfilePath p;
    p.title = QStringLiteral("纵断面图 %1—%2").arg(doc.nodes[nodes.first()].label, doc.nodes[nodes.last()].label);
    for (qsizetype k = 0; k < nodes.size(); ++k) {
        const NetNode &n = doc.nodes[nodes[k]];
        if (!n.ground_m)
            throw CoreError(QStringLiteral("检查井“%1”没有地面标高，无法绘制纵断面").arg(n.label));
        p.stations.append({n.label, *n.ground_m});
        if (k + 1 == nodes.size())
            break;
        const int j = out[nodes[k]];
        requireDesigned(doc, r, j);
        const SegmentDesign &s = r.segments[j];
        if (!s.hasElevations)
            throw CoreError(QStringLiteral("管段%1没有标高，无法绘制纵断面").arg(doc.segmentName(j)));
        ProfileSpan span;
        span.name = doc.segmentName(j);
        span.length = s.length_m();
        span.size = sizeText(s);
        span.height = s.isDitch ? ditchHeight(s) : s.height_m;
        span.waterDepth = s.height_m; // pipes full; ditches at their design depth
        span.slope = s.slope_permille() / 1000;
        span.invertUp = s.upInvert_m;
        span.invertDown = s.downInvert_m;
        p.spans.append(span);
    }
    return p;
}

double NetworkDesignPeriod(const NetworkDocument &doc, const NetworkDesignResult &r)
{
    double P = 0;
    for (const SegmentDesign &s : r.segments)
        if (s.computed)
            P = std::max(P, s.calc.D_重现期_y);
    if (P <= 0)
        NumberText::TryParse(doc.settings.repeatYear, &P);
    return P;
}

ChicagoStorm NetworkDesignStorm(StormCalcCore &core, const NetworkDocument &doc, const NetworkDesignResult &r,
                                const NetworkInputs &in, ChicagoParameters parameters)
{
    parameters.P = NetworkDesignPeriod(doc, r);
    const QString error = ChicagoParameterError(parameters);
    if (!error.isEmpty())
        throw CoreError(error);
    const IntensityRelation relation(core, in.selectedFormula, in.mainFormulaFirst);
    return BuildChicagoStorm(relation, parameters);
}

SwmmModel NetworkSwmmModel(const NetworkDocument &doc, const NetworkDesignResult &r, const PipeCatalogue &catalogue,
                           const ChicagoStorm &storm)
{
    if (r.blocked)
        throw CoreError(QStringLiteral("管网没有算出，请先改正管网结构再计算"));
    SwmmModel m;
    m.title = QStringLiteral("%1 雨水管网（设计重现期P=%2年）").arg(doc.settings.province + u'-' + doc.settings.city,
                                                                 QString::number(storm.parameters.P, 'g', 6));
    bool haveOutfall = false;
    for (qsizetype i = 0; i < doc.nodes.size(); ++i) {
        const NetNode &n = doc.nodes[i];
        if (!n.ground_m)
            throw CoreError(QStringLiteral("检查井“%1”没有地面标高，无法导出SWMM模型").arg(n.label));
        if (i < r.nodes.size() && !r.nodes[i].connected)
            throw CoreError(QStringLiteral("检查井“%1”未接入排出口，无法导出SWMM模型").arg(n.label));
        if (i >= r.nodes.size() || !r.nodes[i].hasInvert)
            throw CoreError(QStringLiteral("检查井“%1”没有管内底标高（请先计算）").arg(n.label));
        SwmmNode node{n.label, r.nodes[i].invert_m, *n.ground_m, n.x_m, n.y_m};
        if (n.kind == NodeKind::Outfall) {
            m.outfall = node;
            haveOutfall = true;
        } else {
            m.junctions.append(node);
        }
    }
    if (!haveOutfall)
        throw CoreError(QStringLiteral("管网没有排出口"));

    for (qsizetype j = 0; j < doc.segments.size(); ++j) {
        requireDesigned(doc, r, int(j));
        const NetSegment &seg = doc.segments[j];
        const SegmentDesign &s = r.segments[j];
        const TDetailCalcData &c = s.calc;
        if (!s.hasElevations)
            throw CoreError(QStringLiteral("管段%1没有标高，无法导出SWMM模型").arg(doc.segmentName(int(j))));
        SwmmConduit k;
        k.name = doc.segmentName(int(j));
        k.from = seg.from.trimmed();
        k.to = seg.to.trimmed();
        k.length = s.length_m();
        k.invertUp = s.upInvert_m;
        k.invertDown = s.downInvert_m;
        const QString material = c.D_管道材质.trimmed();
        if (s.isDitch) {
            k.roughness = c.D_粗糙系数;
            k.height = ditchHeight(s);
            k.width = c.D_沟底宽_m;
            if (IsTrapezoidDitch(material)) {
                k.shape = SwmmShape::Trapezoidal;
                k.sideSlope = c.D_沟边坡系数;
            } else {
                k.shape = IsOpenDitch(material) ? SwmmShape::RectOpen : SwmmShape::RectClosed;
            }
        } else {
            k.roughness = catalogue.ReadPipeEntry(material).roughness;
            if (!(k.roughness > 0))
                throw CoreError(QStringLiteral("管材“%1”没有粗糙系数，无法导出SWMM模型").arg(material));
            k.shape = SwmmShape::Circular;
            k.height = s.height_m;
        }
        m.conduits.append(k);

        if (c.D_本段汇水面积_ha > 0) {
            double slope = (s.upGround_m - s.downGround_m) / std::max(1e-9, s.length_m());
            if (!(slope > 0))
                slope = s.slope_permille() / 1000;
            m.subcatchments.append({k.name, k.from, c.D_本段汇水面积_ha, c.D_径流系数, slope});
        }
    }

    m.rain.stepMin = storm.parameters.stepMin;
    for (const ChicagoBlock &b : storm.blocks)
        m.rain.intensities.append(b.intensityMmH);
    m.rain.seriesName = ChicagoSeriesName(storm);
    m.rain.description =
        QStringLiteral("芝加哥雨型 %1 P=%2年 历时%3min 步长%4min r=%5 总雨量%6mm")
            .arg(storm.place, QString::number(storm.parameters.P, 'g', 6))
            .arg(storm.parameters.durationMin)
            .arg(storm.parameters.stepMin)
            .arg(QString::number(storm.parameters.r, 'g', 4), QString::number(storm.totalMm, 'f', 3));
    return m;
}
