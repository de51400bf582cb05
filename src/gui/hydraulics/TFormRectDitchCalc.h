#pragma once
// The rectangular or trapezoid ditch tool (矩形(梯形)明沟计算): the flow and velocity of
// a ditch section at a known water depth, or the depth and velocity that carry a known
// flow. A modal dialog that starts from its design values at every opening; it
// changes nothing in the main window.
#include <QDialog>

#include <memory>

namespace Ui {
class TFormRectDitchCalc;
}
class BalloonHint;

class TFormRectDitchCalc : public QDialog {
    Q_OBJECT
public:
    explicit TFormRectDitchCalc(QWidget *owner);
    ~TFormRectDitchCalc() override;

    // Opens the tool modally over parent and frees it when it closes.
    static void Open(QWidget *parent);
    // The steps before the window shows: the four ditch kinds, the first selected.
    void Prepare();

    BalloonHint *balloon() const { return m_balloon; }

    void cbb_GouStyleListChange();
    void rb_ByShuiShenClick();
    void btn_CalcClick() { CalcDitchTool(); }

private:
    void FormCreate();
    void CalcDitchTool();

    std::unique_ptr<Ui::TFormRectDitchCalc> ui;
    BalloonHint *m_balloon;
    bool IsCalcing = false;
};
