#pragma once
// The balloon every window uses to point at an input it cannot accept: a small opaque
// box with a warning sign and a text beside the input (right or left, else under or
// over it), placed so that it covers no other input, which closes by itself after a
// time or at any click. Clicks pass through it; it never takes the focus.
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;

class BalloonHint : public QWidget {
    Q_OBJECT
public:
    explicit BalloonHint(QWidget *owner);

    // Shows text over target and hides it again after timeoutMs.
    void showOver(QWidget *target, const QString &text, int timeoutMs);
    void hideHint();

    QString text() const;
    QWidget *target() const { return m_target; }

    // Where the balloon stands, seen from its input.
    enum class Side { Right, Left, Below, Above };
    Side side() const { return m_side; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QLabel *m_icon;
    QLabel *m_text;
    QTimer m_timer;
    QPointer<QWidget> m_target;
    Side m_side = Side::Below;
    QPoint m_anchor; // centre of the input, in the balloon's coordinates
};
