#include "gui/app/ElidedComboStyle.h"

#include <QStyleOptionComboBox>

ElidedComboStyle::ElidedComboStyle(QObject *owner)
{
    setParent(owner);
}

void ElidedComboStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    const auto *box = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    if (element != CE_ComboBoxLabel || !box || box->editable) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionComboBox elided(*box);
    QRect field = subControlRect(CC_ComboBox, box, SC_ComboBoxEditField, widget);
    if (!box->currentIcon.isNull())
        field.setLeft(field.left() + box->iconSize.width() + 4); // icon and its gap, px
    elided.currentText = box->fontMetrics.elidedText(box->currentText, Qt::ElideRight, std::max(0, field.width() - 4));
    QProxyStyle::drawControl(element, &elided, painter, widget);
}
