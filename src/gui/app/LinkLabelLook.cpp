#include "gui/app/LinkLabelLook.h"

#include <QEvent>
#include <QKeyEvent>
#include <QToolButton>

namespace {
class LinkFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *label = qobject_cast<QToolButton *>(watched);
        if (!label)
            return false;
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::FocusIn:
            underline(label, true);
            break;
        case QEvent::Leave:
        case QEvent::FocusOut:
            underline(label, label->hasFocus() || label->underMouse());
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                label->click();
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    static void underline(QToolButton *label, bool on)
    {
        QFont font = label->font();
        if (font.underline() == on)
            return;
        font.setUnderline(on);
        label->setFont(font);
    }
};
}

namespace LinkLabelLook {
void apply(QToolButton *label)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::ButtonText, pal.color(QPalette::Link));
    label->setPalette(pal);
    label->setCursor(Qt::PointingHandCursor);
    label->setToolTip(QStringLiteral("点击查看说明"));
    label->setFocusPolicy(Qt::TabFocus);
    label->installEventFilter(new LinkFilter(label));
}
}
