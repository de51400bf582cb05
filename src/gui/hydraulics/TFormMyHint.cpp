#include "gui/hydraulics/TFormMyHint.h"
#include "ui_TFormMyHint.h"

#include "gui/app/AppLook.h"

#include <QFile>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>

namespace {
constexpr int PictureWidth = 620; // logical pixels; text stays sharp at any scaling

QString pictureText(int tag)
{
    QFile file(QStringLiteral(":/hints/hint%1.html").arg(tag));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
}

TFormMyHint::TFormMyHint(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TFormMyHint>())
{
    ui->setupUi(this);
    setFont(AppLook::uiFont(9));
    m_pictures = {ui->Image1, ui->Image2, ui->Image3, ui->Image4, ui->Image5,
                  ui->Image6, ui->Image7, ui->Image8, ui->Image9};
    QPalette white = ui->PicturesHolder->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, QColor(0x1a, 0x1a, 0x1a));
    ui->PicturesHolder->setPalette(white);
    ui->PicturesHolder->setAutoFillBackground(true);
    for (QLabel *label : std::as_const(m_pictures)) {
        label->setText(pictureText(label->property("Tag").toInt()));
        label->setPalette(white);
        label->installEventFilter(this);
        label->setToolTip(QStringLiteral("单击关闭"));
    }
    ui->PicturesHolder->installEventFilter(this);
}

TFormMyHint::~TFormMyHint() = default;

QLabel *TFormMyHint::picture(int tag) const
{
    for (QLabel *label : m_pictures)
        if (label->property("Tag").toInt() == tag)
            return label;
    return nullptr;
}

void TFormMyHint::PreparePicture(int tag, const QString &caption, QWidget *mainWindow)
{
    setWindowTitle(caption);
    for (QLabel *label : std::as_const(m_pictures))
        label->hide();
    QLabel *shown = picture(tag);
    m_shownTag = shown ? tag : 0;
    if (!shown)
        return;
    shown->show();

    // The window takes the size of the picture; a picture taller than the screen
    // scrolls.
    QSize size(PictureWidth, shown->heightForWidth(PictureWidth));
    QScreen *screen = mainWindow ? mainWindow->screen() : this->screen();
    const int room = screen ? screen->availableGeometry().height() * 9 / 10 - 40 : size.height();
    if (size.height() > room) {
        size.setHeight(room);
        size.rwidth() += ui->ScrollPictures->verticalScrollBar()->sizeHint().width();
    }
    setFixedSize(size);
    ui->ScrollPictures->verticalScrollBar()->setValue(0);

    if (mainWindow) {
        const QRect main = mainWindow->frameGeometry();
        move(main.left() + (main.width() - frameGeometry().width()) / 2,
             main.top() + (main.height() - frameGeometry().height()) / 2);
    }
}

void TFormMyHint::ShowPicture(int tag, const QString &caption, QWidget *mainWindow)
{
    PreparePicture(tag, caption, mainWindow);
    if (!m_shownTag)
        return;
    raise();
    exec();
}

bool TFormMyHint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Image1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormMyHint::Image1Click()
{
    accept();
}
