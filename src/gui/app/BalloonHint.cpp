#include "gui/app/BalloonHint.h"

#include "gui/app/AppLook.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {
constexpr int Tail = 8;    // height of the pointer
constexpr int Radius = 6;
}

BalloonHint::BalloonHint(QWidget *owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("BalloonHint1"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFont(AppLook::uiFont(9));

    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize, iconSize));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(false);
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    m_text->setPalette(pal);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(6);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_text, 1, Qt::AlignVCenter);

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &BalloonHint::hideHint);
}

void BalloonHint::showOver(QWidget *target, const QString &text, int timeoutMs)
{
    m_target = target;
    m_text->setText(text);
    place();
    show();
    raise();
    update();
    m_timer.start(timeoutMs);
}

void BalloonHint::hideHint()
{
    m_timer.stop();
    hide();
}

QString BalloonHint::text() const
{
    return m_text->text();
}

void BalloonHint::place()
{
    if (!m_target)
        return;
    // Decide the side first: below the input unless the screen ends there.
    const QRect targetRect(m_target->mapToGlobal(QPoint(0, 0)), m_target->size());
    QScreen *screen = m_target->screen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 10000, 10000);

    layout()->setContentsMargins(10, 6 + Tail, 10, 6);
    QSize size = layout()->sizeHint();
    m_tailUp = targetRect.bottom() + size.height() <= avail.bottom();
    layout()->setContentsMargins(10, m_tailUp ? 6 + Tail : 6, 10, m_tailUp ? 6 : 6 + Tail);
    size = layout()->sizeHint();
    resize(size);

    const int anchorX = targetRect.left() + std::min(targetRect.width() / 2, 24);
    int x = anchorX - 20;
    x = std::clamp(x, avail.left(), std::max(avail.left(), avail.right() - size.width()));
    const int y = m_tailUp ? targetRect.bottom() - 2 : targetRect.top() - size.height() + 2;
    move(x, y);
    m_tailX = std::clamp(anchorX - x, Radius + Tail, std::max(Radius + Tail, size.width() - Radius - Tail));
}

void BalloonHint::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = m_tailUp ? QRectF(0.5, Tail + 0.5, width() - 1.0, height() - Tail - 1.0)
                                 : QRectF(0.5, 0.5, width() - 1.0, height() - Tail - 1.0);
    QPainterPath path;
    path.addRoundedRect(body, Radius, Radius);
    QPainterPath tail;
    if (m_tailUp) {
        tail.moveTo(m_tailX - Tail, body.top() + 1);
        tail.lineTo(m_tailX, 0.5);
        tail.lineTo(m_tailX + Tail, body.top() + 1);
    } else {
        tail.moveTo(m_tailX - Tail, body.bottom() - 1);
        tail.lineTo(m_tailX, height() - 0.5);
        tail.lineTo(m_tailX + Tail, body.bottom() - 1);
    }
    tail.closeSubpath();
    path = path.united(tail);
    p.setPen(QPen(QColor(0x76, 0x76, 0x76), 1));
    p.setBrush(QColor(0xff, 0xff, 0xe9));
    p.drawPath(path);
}

void BalloonHint::mousePressEvent(QMouseEvent *)
{
    hideHint();
}
