#include "model/CalcRecord.h"

void ConvertFlowUnits(double &ls, double &m3s, double &m3h)
{
    if (ls != 0) {
        m3h = ls * 3600 / 1000;
        m3s = ls / 1000;
    } else if (m3h != 0) {
        ls = m3h * 1000 / 3600;
        m3s = m3h / 3600;
    } else if (m3s != 0) {
        ls = m3s * 1000;
        m3h = m3s * 3600;
    }
}
