#include "gui/hydraulics/ToolInputs.h"

#include "gui/app/BalloonHint.h"
#include "hydraulics/ToolNumbers.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

class DigitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString text = key->text();
            if (!text.isEmpty() && text.at(0).isPrint()
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                for (const QChar c : text) {
                    if (!(c >= u'0' && c <= u'9') && c != u'.')
                        return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace ToolInputs {

void filterDigits(QLineEdit *edit)
{
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->installEventFilter(new DigitFilter(edit));
}

void point(QWidget *input, const QString &message, BalloonHint *balloon)
{
    if (!input->window()->isVisible())
        return;
    input->setFocus();
    balloon->showOver(input, message, 5000);
}

std::optional<double> read(QLineEdit *edit, const QString &label, BalloonHint *balloon)
{
    const std::optional<double> value = ReadToolNumber(edit->text());
    if (!value)
        point(edit, ToolNumberMessage(label), balloon);
    return value;
}

} // namespace ToolInputs
