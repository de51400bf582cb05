#pragma once
// The style of a list box whose items can be longer than the box: the closed box shows
// the chosen item elided with "…" (the list itself shows the whole texts).
#include <QProxyStyle>

class ElidedComboStyle : public QProxyStyle {
public:
    // The style belongs to owner and is deleted with it.
    explicit ElidedComboStyle(QObject *owner);
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
};
