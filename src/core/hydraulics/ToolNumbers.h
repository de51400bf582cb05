#pragma once
// The inputs of the two hydraulic tools: a number typed into a tool (a number greater
// than 0, else the balloon text naming the input), the number inside a diameter item
// ("dn110" → 110), and a flow typed in one of the three units completed to all three.
#include <QString>
#include <QStringList>

#include <optional>

// The typed text as a number when it is one and greater than 0.
std::optional<double> ReadToolNumber(const QString &text);
// "出错：" + label + "数值有误，请检查！" (label with its square brackets, "[雨水流量]").
QString ToolNumberMessage(const QString &label);

// The first run of digits and "." from the first digit on, as a number: "dn110" gives
// 110, "De75" gives 75, a text without digits gives 0. A run that is no number
// ("1.2.5") gives nullopt.
std::optional<double> ExtractNumber(const QString &text);

// "L/s", "m3/s", "m3/h": the unit lists of the tools, in this order.
const QStringList &FlowUnitNames();

struct ToolFlow {
    double ls = 0;  // L/s
    double m3s = 0; // m³/s
    double m3h = 0; // m³/h
};
// value in the unit of index unitIndex of FlowUnitNames (another index counts as L/s),
// completed to the three units.
ToolFlow FlowInUnit(double value, int unitIndex);
