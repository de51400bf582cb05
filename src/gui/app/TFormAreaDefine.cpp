#include "gui/app/TFormAreaDefine.h"

#include "gui/app/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

const QStringList AreaPictureCities = {QStringLiteral("广州"), QStringLiteral("雄安新区"), QStringLiteral("厦门"),
                                       QStringLiteral("深圳"), QStringLiteral("中山")};

QStringList AreaPictureCandidates(const QString &programFolder, const QString &province, const QString &city)
{
    const QDir res(QDir(programFolder).filePath(QStringLiteral("res")));
    QStringList candidates;
    for (const char *extension : {".jpg", ".png", ".gif", ".bmp"}) {
        const QString ext = QLatin1String(extension);
        candidates << res.filePath(province + ext);
        for (const QString &shared : AreaPictureCities)
            if (city.contains(shared))
                candidates << res.filePath(province + u'-' + shared + ext);
        candidates << res.filePath(province + u'-' + city + ext);
    }
    return candidates;
}

QString FindAreaPicture(const QString &programFolder, const QString &province, const QString &city)
{
    if (province.isEmpty())
        return QString();
    for (const QString &path : AreaPictureCandidates(programFolder, province, city))
        if (QFileInfo(path).isFile())
            return path;
    return QString();
}

namespace {
constexpr int kMargin = 2; // px between the edge lines and the picture
}

TFormAreaDefine::TFormAreaDefine(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint)
    , m_main(mainWindow)
{
    setObjectName(QStringLiteral("FormAreaDefine"));
    setWindowTitle(QStringLiteral("暴雨强度公式适用范围"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setToolTip(QStringLiteral("双击放大"));
    resize(defaultClientSize());
}

double TFormAreaDefine::scale() const
{
    return logicalDpiX() / 96.0;
}

QSize TFormAreaDefine::defaultClientSize() const
{
    const int dpi = logicalDpiX();
    return QSize(dpi * 300 / 96, dpi * 350 / 96); // 300 × 350 at 96 dpi
}

bool TFormAreaDefine::TryAreaPicture(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        MessageBoxes::showError(m_main, QStringLiteral("无法读取图片“%1”：%2")
                                            .arg(QDir::toNativeSeparators(path), reader.errorString()));
        return true; // the file is there; the window stays as it was
    }
    m_picture = std::move(image);
    m_path = path;
    Dock();
    show();
    update();
    return true;
}

void TFormAreaDefine::Dock()
{
    const QRect main = m_main->frameGeometry();
    move(main.x() + main.width(), main.y());
}

void TFormAreaDefine::Image_AreaDefineDblClick()
{
    if (m_picture.isNull())
        return;
    const double s = scale();
    const QSize natural(int(m_picture.width() * s), int(m_picture.height() * s));
    resize(width() == natural.width() ? defaultClientSize() : natural);
    update();
}

void TFormAreaDefine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // One-pixel lines along the four edges.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_picture.isNull())
        return;
    const QRect room = rect().adjusted(1 + kMargin, 1 + kMargin, -1 - kMargin, -1 - kMargin);
    QSize fitted = m_picture.size().scaled(room.size(), Qt::KeepAspectRatio);
    if (fitted.isEmpty())
        return;
    const QRect target(room.center() - QPoint(fitted.width() / 2, fitted.height() / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

void TFormAreaDefine::mousePressEvent(QMouseEvent *event)
{
    // Any button moves the window as its (absent) title bar would, once the mouse moves;
    // a click that stays put remains a click (and a double-click).
    m_pressed = true;
    m_dragging = false;
    m_pressAt = event->globalPosition().toPoint();
    m_dragOffset = m_pressAt - frameGeometry().topLeft();
    event->accept();
}

void TFormAreaDefine::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPoint at = event->globalPosition().toPoint();
    if (!m_dragging) {
        if ((at - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return;
        if (windowHandle() && windowHandle()->startSystemMove()) {
            m_pressed = false;
            return;
        }
        m_dragging = true;
    }
    move(at - m_dragOffset);
}

void TFormAreaDefine::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
    m_dragging = false;
}

void TFormAreaDefine::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressed = false;
    m_dragging = false;
    Image_AreaDefineDblClick();
    event->accept();
}
