#include "gui/app/AboutBox.h"

#include "gui/app/AppLook.h"
#include "online/SiteAddress.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TFormAbout::TFormAbout(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setWindowIcon(AppLook::programIcon());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8); // px
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox5"));
    auto *lines = new QVBoxLayout(group);
    lines->setSpacing(8); // px
    const auto centred = [group](const char *name) {
        auto *label = new QLabel(group);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    QLabel *title = centred("Label2");
    title->setText(QStringLiteral("岚泽汇川"));
    QFont bold = AppLook::uiFont(12);
    bold.setBold(true);
    title->setFont(bold);
    Label_Version = centred("Label_Version");
    Label_FormulaNum = centred("Label_FormulaNum");
    Label_LastUpdateDate = centred("Label_LastUpdateDate");
    LinkLabel1 = centred("LinkLabel1");
    const QUrl home = SiteUrl(QStringLiteral("/"));
    LinkLabel1->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(home.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                                                  home.toDisplayString().toHtmlEscaped()));
    LinkLabel1->setTextFormat(Qt::RichText);
    LinkLabel1->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(LinkLabel1, &QLabel::linkActivated, this, &TFormAbout::LinkLabel1LinkClick);
    for (QLabel *label : {title, Label_Version, Label_FormulaNum, Label_LastUpdateDate, LinkLabel1})
        lines->addWidget(label);
    outer->addWidget(group);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    outer->addLayout(buttons);
    setMinimumWidth(260); // px
}

void TFormAbout::SetAbout(const QString &version, const QString &count, const QString &date)
{
    Label_Version->setText(QStringLiteral("版本：Ver%1").arg(version));
    Label_FormulaNum->setText(QStringLiteral("公式总数：%1").arg(count));
    Label_LastUpdateDate->setText(QStringLiteral("最后更新：%1").arg(date));
}

void TFormAbout::ShowAbout(const QString &version, const QString &count, const QString &date)
{
    SetAbout(version, count, date);
    adjustSize();
    if (QWidget *owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    exec();
}

void TFormAbout::LinkLabel1LinkClick(const QString &link)
{
    QDesktopServices::openUrl(QUrl(link));
}
