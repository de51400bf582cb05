#pragma once
// The four calculation modes as the input panel sees them: what choosing a mode writes
// into the inputs, and the input texts of a window that has just chosen it.
#include "calc/CalcDriver.h"

#include <QString>

struct ModeDefaults {
    // Texts written into the edits; an empty text leaves that edit as it is.
    QString repeatYear, stormTime, runoffCoefficient, hengGuanPoDu, xuanDiaoGuanPoDu, pipeNum, flowK, gouKuan,
        gouCuCaoXiShu;
    QString hengGuanPoDuCaption; // caption of the slope label
    int materialIndex = -1;      // material entry selected, counted before the ditch kinds
};

// Mode 1 屋面单斗重力流, 2 屋面多斗重力流, 3 室外估算, 4 室外详算; other modes change nothing.
ModeDefaults DefaultsOfMode(int mode);

// The inputs of a fresh window right after choosing mode: the form's initial texts with
// the mode's defaults written over them (material and place left empty).
CalcInputTexts DefaultInputTexts(int mode);
