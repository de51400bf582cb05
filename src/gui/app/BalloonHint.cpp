#include "gui/app/BalloonHint.h"

#include "gui/app/AppLook.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <limits>

namespace {
constexpr int Tail = 8; // length of the pointer, px
constexpr int Gap = 2;  // between the input and the pointer's tip, px

// The inputs of the window the balloon must leave visible: every shown edit, list, check
// box, radio button and push button other than target.
QList<QRect> inputRects(const QWidget *target)
{
    QList<QRect> rects;
    const QWidget *window = target->window();
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (w == target || !w->isVisible() || w->isWindow())
            continue;
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
            || qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)
            || qobject_cast<const QPushButton *>(w) || qobject_cast<const QAbstractSpinBox *>(w)) {
            if (qobject_cast<const QLineEdit *>(w) && qobject_cast<const QComboBox *>(w->parentWidget()))
                continue; // the edit of a list is the list
            rects.append(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
        }
    }
    return rects;
}
}

BalloonHint::BalloonHint(QWidget *owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint
                         | Qt::WindowTransparentForInput)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("BalloonHint1"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Drawn opaque, edge to edge: no window transparency is needed to show it right.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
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
    // Clicks go through the balloon to what lies under it; any click closes it.
    qApp->installEventFilter(this);
}

void BalloonHint::hideHint()
{
    m_timer.stop();
    qApp->removeEventFilter(this);
    hide();
}

bool BalloonHint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && isVisible())
        hideHint();
    return QWidget::eventFilter(watched, event);
}

QString BalloonHint::text() const
{
    return m_text->text();
}

void BalloonHint::place()
{
    if (!m_target)
        return;
    const QRect targetRect(m_target->mapToGlobal(QPoint(0, 0)), m_target->size());
    QScreen *screen = m_target->screen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 10000, 10000);
    const QList<QRect> inputs = inputRects(m_target);

    // Beside the input, right then left, else under or over it: the first place that is
    // on the screen and leaves every other input visible.
    struct Place {
        Side side;
        QRect rect;
    };
    const auto placed = [&](Side side) {
        const bool across = side == Side::Right || side == Side::Left;
        layout()->setContentsMargins(10 + (side == Side::Right ? Tail : 0), 6 + (side == Side::Below ? Tail : 0),
                                     10 + (side == Side::Left ? Tail : 0), 6 + (side == Side::Above ? Tail : 0));
        const QSize size = layout()->sizeHint();
        QPoint at;
        switch (side) {
        case Side::Right: at = {targetRect.right() + Gap, targetRect.center().y() - size.height() / 2}; break;
        case Side::Left: at = {targetRect.left() - Gap - size.width(), targetRect.center().y() - size.height() / 2}; break;
        case Side::Below: at = {targetRect.left(), targetRect.bottom() + Gap}; break;
        case Side::Above: at = {targetRect.left(), targetRect.top() - Gap - size.height()}; break;
        }
        if (!across)
            at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - size.width())));
        return Place{side, QRect(at, size)};
    };
    // How much of other inputs a place covers (px²); off the screen counts as covering all.
    const auto covered = [&](const QRect &r) {
        if (!avail.contains(r))
            return std::numeric_limits<qint64>::max();
        qint64 area = 0;
        for (const QRect &input : inputs) {
            const QRect both = input.intersected(r);
            if (!both.isEmpty())
                area += qint64(both.width()) * both.height();
        }
        return area;
    };
    // The first free place; where none is, the one that hides least (on a small screen).
    Side best = Side::Below;
    qint64 least = std::numeric_limits<qint64>::max();
    for (const Side side : {Side::Right, Side::Left, Side::Below, Side::Above}) {
        const qint64 area = covered(placed(side).rect);
        if (area < least) {
            least = area;
            best = side;
        }
        if (area == 0)
            break;
    }
    const Place chosen = placed(best); // with the margins of the side chosen
    m_side = chosen.side;
    resize(chosen.rect.size());
    move(chosen.rect.topLeft());
    m_anchor = mapFromGlobal(targetRect.center());
}

void BalloonHint::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor paper(0xff, 0xff, 0xe9), edge(0x76, 0x76, 0x76);
    p.fillRect(rect(), paper);
    p.setPen(QPen(edge, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));

    // The pointer: a small triangle on the side of the input, aimed at it.
    QPolygonF pointer;
    const qreal h = height(), w = width();
    switch (m_side) {
    case Side::Right: {
        const qreal y = std::clamp<qreal>(m_anchor.y(), Tail + 2, h - Tail - 2);
        pointer << QPointF(2, y) << QPointF(2 + Tail, y - Tail * 0.75) << QPointF(2 + Tail, y + Tail * 0.75);
        break;
    }
    case Side::Left: {
        const qreal y = std::clamp<qreal>(m_anchor.y(), Tail + 2, h - Tail - 2);
        pointer << QPointF(w - 2, y) << QPointF(w - 2 - Tail, y - Tail * 0.75) << QPointF(w - 2 - Tail, y + Tail * 0.75);
        break;
    }
    case Side::Below: {
        const qreal x = std::clamp<qreal>(m_anchor.x(), Tail + 2, w - Tail - 2);
        pointer << QPointF(x, 2) << QPointF(x - Tail * 0.75, 2 + Tail) << QPointF(x + Tail * 0.75, 2 + Tail);
        break;
    }
    case Side::Above: {
        const qreal x = std::clamp<qreal>(m_anchor.x(), Tail + 2, w - Tail - 2);
        pointer << QPointF(x, h - 2) << QPointF(x - Tail * 0.75, h - 2 - Tail) << QPointF(x + Tail * 0.75, h - 2 - Tail);
        break;
    }
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd0, 0x8a, 0x00));
    p.drawPolygon(pointer);
}
