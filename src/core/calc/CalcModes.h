#pragma once
// The four calculation modes as the input panel sees them: which inputs a mode shows
// under which captions, what choosing a mode writes into the inputs, and the input
// texts of a window that has just chosen it.
//
// Modes: 1 屋面单斗重力流, 2 屋面多斗重力流, 3 室外估算, 4 室外详算.
#include "calc/CalcInputs.h"

#include <QString>

#include <array>
#include <cstddef>

// ---- What the panel shows -----------------------------------------------------------

// The inputs of the panel. Each but the inner-diameter option has a label button in
// front of it whose caption names it.
enum class PanelInput {
    RepeatYear,        // recurrence period P, years
    StormTime,         // rainfall duration t (ground collection time t1 in mode 4), min
    FlowArea,          // catchment area F, m²
    RunoffCoefficient, // composite runoff coefficient ψ, ratio
    HengGuanPoDu,      // slope of the discharge pipe, the pipe or the ditch, ‰
    PipeNum,           // number n of equal pipes or ditches
    Pipe,              // material list
    CalcByInner,       // check box 按内径计算: no label
    FlowK,             // flow correction factor k, ratio
    XuanDiaoGuanPoDu,  // slope of the hanging pipe, ‰
    GouKuan,           // ditch bottom width, m
    GouCuCaoXiShu,     // ditch roughness n
    BianPoXiShu,       // ditch side slope m (horizontal run per unit of depth)
};
inline constexpr std::size_t PanelInputCount = std::size_t(PanelInput::BianPoXiShu) + 1;

// The caption of every label (each ends in the full-width colon "："; empty for the
// check box, which carries its own text) and whether the input with its label is
// shown. Where on the grid an input sits is the window's business.
struct InputLayout {
    std::array<QString, PanelInputCount> captions;
    std::array<bool, PanelInputCount> shown{};

    const QString &caption(PanelInput input) const { return captions[std::size_t(input)]; }
    bool isShown(PanelInput input) const { return shown[std::size_t(input)]; }
};

// The panel in mode with material selected (empty: no material). The ditch inputs come
// with a ditch kind (IsDitch) in modes 3 and 4, the side slope only with a trapezoid
// one; modes 1 and 2 list no ditch kinds and look the same whatever the material. Any
// other mode gives the rows common to all modes under their design captions, without
// k and the hanging-pipe slope.
InputLayout LayoutOf(int mode, const QString &material);

// ---- What choosing a mode writes ----------------------------------------------------

struct ModeDefaults {
    // Texts written into the edits; an empty text leaves that edit as it is.
    QString repeatYear;        // P, years
    QString stormTime;         // t (t1 in mode 4), min
    QString runoffCoefficient; // ψ, ratio
    QString hengGuanPoDu;      // slope, ‰
    QString xuanDiaoGuanPoDu;  // hanging pipe slope, ‰
    QString pipeNum;           // number of pipes
    QString flowK;             // k, ratio
    QString gouKuan;           // ditch bottom width, m
    QString gouCuCaoXiShu;     // ditch roughness n
    int materialIndex = -1;    // material entry selected, counted before the ditch kinds
};

// What choosing mode writes into the inputs; other modes change nothing.
ModeDefaults DefaultsOfMode(int mode);

// The inputs of a fresh window right after choosing mode: the form's initial texts with
// the mode's defaults written over them (material and place left empty).
CalcInputTexts DefaultInputTexts(int mode);
