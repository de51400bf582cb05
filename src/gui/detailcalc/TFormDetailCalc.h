#pragma once
// The enlarged calculation area: a window that holds the detailed-calculation frame
// while it is open and gives it back when it closes.
#include <QDialog>
#include <QPointer>
#include <QRect>

class TFormDetailCalc : public QDialog {
    Q_OBJECT
public:
    // Takes area into itself (filling the window) until it closes.
    TFormDetailCalc(QWidget *area, int width, QWidget *parent = nullptr);
    ~TFormDetailCalc() override;
    // Gives the area back to its parent, where and as large as it was.
    void giveBack();

private:
    QPointer<QWidget> m_area;
    QPointer<QWidget> m_oldParent;
    QRect m_oldGeometry;
    int m_oldIndex = -1; // place in its parent's layout
};
