#pragma once
// The rainwater pipe optimisation tool (雨水管优化计算): for one pipe material and one
// flow of a full pipe, the first catalogue diameter that carries the flow at a known
// slope, or the smallest whole slope at which a known diameter carries it. A modal
// dialog that starts afresh at every opening from the main window's material, slope
// and one-pipe flow; it changes nothing in the main window.
#include <QDialog>

#include <memory>

namespace Ui {
class TFormPipeCalc;
}
class BalloonHint;
class StormCalcCore;

class TFormPipeCalc : public QDialog {
    Q_OBJECT
public:
    TFormPipeCalc(QWidget *owner, StormCalcCore &core);
    ~TFormPipeCalc() override;

    // Opens the tool modally over parent and frees it when it closes.
    static void Open(QWidget *parent, StormCalcCore &core, const QString &material, const QString &slopeText,
                     double onePipeFlowLs);
    // The steps before the window shows: the material list (pipes only) with material
    // selected (else the first), the slope, the flow in L/s, then one calculation.
    void Prepare(const QString &material, const QString &slopeText, double onePipeFlowLs);

    BalloonHint *balloon() const { return m_balloon; }

    void cbb_PipeChange();
    void rb_ByPoDuClick();
    void btn_CalcClick() { CalcPipeTool(); }

private:
    void CalcPipeTool();
    void showFailure(const QString &text);

    std::unique_ptr<Ui::TFormPipeCalc> ui;
    StormCalcCore &m_core;
    BalloonHint *m_balloon;
    bool IsCalcing = false;
};
