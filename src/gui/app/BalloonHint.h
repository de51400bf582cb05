#pragma once
// The balloon every window uses to point at an input it cannot accept: a small bubble
// with a warning sign and a text under (or, near the bottom of the screen, over) the
// input, which closes by itself after a time. It never takes the focus.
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

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void place();

    QLabel *m_icon;
    QLabel *m_text;
    QTimer m_timer;
    QPointer<QWidget> m_target;
    bool m_tailUp = true; // the tail points up at the input (balloon below it)
    int m_tailX = 20;
};
