#pragma once
// One segment of the outdoor detailed calculation and the ordered list of segments.
// The list order is the flow order: segment i drains into segment i + 1. Inputs come
// from the segment dialog or a data file; the network calculation fills the rest.
#include <QList>
#include <QString>

struct TDetailCalcData {
    double D_管段长度_m = 0;         // segment length L, m (input)
    double D_本段汇水面积_ha = 0;    // own catchment area, ha (input)
    double D_转输汇水面积_ha = 0;    // sum of the own areas upstream, ha
    double D_重现期_y = 0;           // recurrence period P, years (input)
    double D_汇流时间_min = 0;       // concentration time t = t1 + upstream flow times, min
    double D_管内时间_min = 0;       // flow time in this segment L / V / 60, min
    double D_暴雨强度_lsha = 0;      // q for P and t, L/(s·ha)
    double D_径流系数 = 0;           // runoff coefficient of the own area (input)
    double D_平均径流系数 = 0;       // area-weighted average over own and transfer area
    double D_单位流量lsha = 0;       // q · average runoff coefficient, L/(s·ha)
    double D_附加流量_ls = 0;        // extra flow from outside the catchment, L/s (input)
    double D_设计流量_ls = 0;        // design flow Q, L/s
    QString D_管道材质;              // pipe material or ditch kind (input)
    double D_粗糙系数 = 0;           // ditch roughness n (input)
    double D_沟底宽_m = 0;           // ditch bottom width, m (input)
    double D_沟深度_m = 0;           // ditch water depth, m (found, or locked by a modify)
    double D_沟边坡系数 = 0;         // side slope m of a trapezoid ditch (input)
    QString D_管径前缀;              // catalogue prefix shown before the diameter
    double D_管径mm = 0;             // nominal diameter, mm (chosen, or locked by a modify)
    double D_内径mm = 0;             // diameter of the hydraulic computation, mm
    double D_坡度千分之 = 0;         // slope, ‰; 0 takes the default slope when calculated
    double D_流速_ms = 0;            // velocity V, m/s
    double D_排水能力_ls = 0;        // capacity of the pipe (full) or ditch (at its depth), L/s
    double D_管道坡降_m = 0;         // fall over the segment = slope · L / 1000, m
};

// The segments in flow order; list item i is grid row i + 1.
using SegmentList = QList<TDetailCalcData>;

// A new segment: every number 0, both texts empty.
inline TDetailCalcData ClearSegmentRecord() { return TDetailCalcData{}; }
