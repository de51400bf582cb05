#include "gui/detailcalc/TFormDetailCalc.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

TFormDetailCalc::TFormDetailCalc(QWidget *area, int width, QWidget *parent)
    : QDialog(parent), m_area(area), m_oldParent(area->parentWidget()), m_oldGeometry(area->geometry())
{
    setWindowTitle(QStringLiteral("室外详算"));
    resize(width, 518);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (m_oldParent && m_oldParent->layout())
        m_oldIndex = m_oldParent->layout()->indexOf(area);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    area->setParent(this);
    layout->addWidget(area);
    area->show();
}

TFormDetailCalc::~TFormDetailCalc() { giveBack(); }

void TFormDetailCalc::giveBack()
{
    if (!m_area || m_area->parentWidget() != this)
        return;
    layout()->removeWidget(m_area);
    m_area->setParent(m_oldParent);
    if (m_oldParent) {
        if (auto *box = qobject_cast<QBoxLayout *>(m_oldParent->layout()); box && m_oldIndex >= 0)
            box->insertWidget(m_oldIndex, m_area);
        else if (m_oldParent->layout())
            m_oldParent->layout()->addWidget(m_area);
        else
            m_area->setGeometry(m_oldGeometry);
    }
    m_area->show();
}
