#pragma once
// The calculation record shared by every flow calculation: the driver reads the inputs
// into it and stores the storm intensity and the flows, the sizing adds diameters, ditch
// depths, velocities and capacities, the network calculation loads each segment into it
// and reads the results back. Fields keep their values from one calculation to the
// next; nothing resets the record as a whole.
#include <QString>

struct TAllData {
    QString Province;                  // province of the formula
    QString City;                      // city of the formula
    double A_重现期 = 0;               // recurrence period P, years
    double A_降雨历时 = 0;             // rainfall duration t, min
    double A_地面集水时间t1 = 0;       // ground collection time t1, min (detailed mode)
    double A_流量校正系数 = 1;         // flow correction factor k
    double A_汇水面积 = 0;             // catchment area F, m² (ha in the detailed mode)
    double A_综合径流系数 = 0;         // composite runoff coefficient ψ
    double A_管道数量 = 1;             // number n of equal pipes or ditches
    QString A_管道材质;                // selected material name
    bool A_按内径计算 = false;         // calculate by inner diameter
    double A_暴雨强度_LSha = 0;        // q, L/(s·ha)
    double A_暴雨强度_MmMin = 0;       // q, mm/min
    double A_暴雨强度_MmH = 0;         // q, mm/h
    double A_单位雨水流量_ls = 0;      // k·ψ·q, L/(s·ha)
    double A_单位雨水流量_m3s = 0;     // not used
    double A_单位雨水流量_m3h = 0;     // not used
    double A_总雨水流量_ls = 0;        // total flow Q = k·ψ·q·F / 10000, L/s
    double A_总雨水流量_m3s = 0;
    double A_总雨水流量_m3h = 0;
    double A_雨水流量_ls = 0;          // flow of one pipe or ditch = Q / n, L/s
    double A_雨水流量_m3s = 0;
    double A_雨水流量_m3h = 0;
    double A_明沟宽_m = 0;             // ditch bottom width b, m
    double A_明沟水深_m = 0;           // ditch water depth h, m (0 before sizing)
    double A_明沟流速_ms = 0;          // ditch velocity, m/s
    double A_明沟粗糙系数 = 0;         // ditch roughness n
    double A_明沟边坡系数 = 0;         // ditch side slope m (0 for a rectangular ditch)
    double A_明沟最大流量_ls = 0;      // ditch capacity at the found depth, L/s
    double A_明沟最大流量_m3s = 0;
    double A_明沟最大流量_m3h = 0;
    bool A_横管状态 = false;           // the discharge pipe, pipe or ditch was sized
    double A_横管坡度 = 0;             // its slope, ‰
    double A_横管流速_ms = 0;          // its velocity, m/s
    double A_横管排水能力_ls = 0;      // its capacity, L/s
    double A_横管排水能力_m3s = 0;
    double A_横管排水能力_m3h = 0;
    double A_横管管径 = 0;             // its nominal diameter, mm
    double A_横管计算管径 = 0;         // its calculation diameter, mm
    QString A_横管管径前缀;            // its diameter prefix
    bool A_悬吊管状态 = false;         // the hanging pipe was sized
    double A_悬吊管坡度 = 0;           // hanging pipe slope, ‰
    double A_悬吊管流速_ms = 0;
    double A_悬吊管排水能力_ls = 0;
    double A_悬吊管排水能力_m3s = 0;
    double A_悬吊管排水能力_m3h = 0;
    double A_悬吊管管径 = 0;           // mm
    double A_悬吊管计算管径 = 0;       // mm
    QString A_悬吊管管径前缀;
    QString A_立管管径;                // riser: prefix and diameter, empty when none fits
    double A_立管排水能力_ls = 0;      // riser capacity, L/s
    bool A_是复算 = false;             // re-calculation flag of the detailed calculation
};

// Fills the two other units of a flow from the first non-zero slot in the order L/s,
// m³/h, m³/s: m³/h = L/s · 3.6, m³/s = L/s / 1000. All three zero: nothing changes.
// Callers set the two unknown slots to 0 first; a stale L/s would win.
void ConvertFlowUnits(double &ls, double &m3s, double &m3h);
