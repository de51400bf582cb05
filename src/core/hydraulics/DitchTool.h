#pragma once
// The rectangular or trapezoid ditch tool: the flow and velocity of a ditch section at
// a known water depth, or the depth (on the 1 mm grid) and velocity that carry a known
// flow, as the texts the tool shows. The kind (one of the four ditch kinds) decides the
// shape and whether the ditch is open or covered; a rectangle has no side slope.
#include <QString>

struct DitchToolSection {
    QString kind;  // "矩形明沟", "梯形明沟", "矩形暗沟" or "梯形暗沟"
    double b = 0;  // bottom width, m
    double n = 0;  // roughness
    double I = 0;  // hydraulic slope as a ratio (0.005 is 5 ‰)
    double m = 0;  // side slope B/H; only a trapezoid reads it
};

// Whether the kind asks for a side slope (a trapezoid).
bool DitchToolNeedsSideSlope(const QString &kind);
// A trapezoid's side slope that counts as 0 (within 1e-12) and is refused.
bool DitchToolSideSlopeIsZero(double m);
// The balloon text of a zero side slope.
QString DitchToolSideSlopeMessage();

// "流量：93.75 L/s (337.50 m3/h) 流速：1.17 m/s" at depth h (m).
QString DitchToolKnownDepth(const DitchToolSection &section, double h);
// "有效水深：0.043 m  流速：0.59 m/s" for a flow in L/s, or "有效水深大于1000m，取消计算"
// when no depth up to 1000 m carries it.
QString DitchToolKnownFlow(const DitchToolSection &section, double flowLs);
