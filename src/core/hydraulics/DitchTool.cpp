#include "hydraulics/DitchTool.h"

#include "base/NumberText.h"
#include "hydraulics/Hydraulics.h"
#include "hydraulics/PipeCatalogue.h"
#include "model/CalcRecord.h"

#include <cmath>

namespace {

double sideSlope(const DitchToolSection &s) { return DitchToolNeedsSideSlope(s.kind) ? s.m : 0; }

QString evaluationFailed() { return QStringLiteral("沟宽、粗糙系数、水力坡降或边坡系数无效，无法计算"); }

} // namespace

bool DitchToolNeedsSideSlope(const QString &kind) { return IsTrapezoidDitch(kind); }

bool DitchToolSideSlopeIsZero(double m) { return std::abs(m) < 1e-12; }

QString DitchToolSideSlopeMessage()
{
    return QStringLiteral("出错：梯形边坡系数不能为0,数值有误，请检查！");
}

QString DitchToolKnownDepth(const DitchToolSection &section, double h)
{
    FlowSection s;
    if (!CalcDitchFlow(IsOpenDitch(section.kind), sideSlope(section), section.I, section.n, h, section.b, s))
        return evaluationFailed();
    double ls = 0, m3s = s.Q, m3h = 0;
    ConvertFlowUnits(ls, m3s, m3h);
    return QStringLiteral("流量：%1 L/s (%2 m3/h) 流速：%3 m/s")
        .arg(FormatDecimals(2, ls), FormatDecimals(2, m3h), FormatDecimals(2, s.V));
}

QString DitchToolKnownFlow(const DitchToolSection &section, double flowLs)
{
    const DitchDepthResult r =
        FindDitchDepth(IsOpenDitch(section.kind), sideSlope(section), section.I, section.n, section.b, flowLs);
    if (r.ok)
        return QStringLiteral("有效水深：%1 m  流速：%2 m/s").arg(FormatDecimals(3, r.h), FormatDecimals(2, r.V));
    if (r.failure == HydraulicFailure::NotReached)
        return QStringLiteral("有效水深大于1000m，取消计算");
    return r.error;
}
