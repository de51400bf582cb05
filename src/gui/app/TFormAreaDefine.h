#pragma once
// The area picture window "暴雨强度公式适用范围": a borderless picture beside the main
// window's right edge showing where the selected city's formula applies. The pictures
// lie in the program folder's "res" folder, named after the province, optionally
// followed by "-" and a city name. Double-clicking toggles between the docked size
// (300 × 350 at 96 dpi, scaled to the screen) and the picture's natural size; pressing
// a mouse button on the picture moves the window.
#include <QImage>
#include <QStringList>
#include <QWidget>

// Cities that share the picture of a name their own name contains ("广州" for any
// city named with 广州 in it), in the order they are tried.
extern const QStringList AreaPictureCities;

// Every file tried for a place, in order: for each extension .jpg, .png, .gif, .bmp the
// province picture, the pictures of the AreaPictureCities names the city contains, and
// the city's own picture.
QStringList AreaPictureCandidates(const QString &programFolder, const QString &province, const QString &city);
// The first candidate that exists, or an empty text.
QString FindAreaPicture(const QString &programFolder, const QString &province, const QString &city);

class TFormAreaDefine : public QWidget {
    Q_OBJECT
public:
    // mainWindow: the window it docks to (and its owner).
    explicit TFormAreaDefine(QWidget *mainWindow);

    // Loads the picture when the file exists, docks and shows the window without taking
    // the focus; false (and nothing changed) when there is no such file. A file that
    // does not decode is reported and the window stays as it was.
    bool TryAreaPicture(const QString &path);
    // Left edge at the main window's right edge, tops level.
    void Dock();

    QSize defaultClientSize() const;
    QString picturePath() const { return m_path; }
    const QImage &picture() const { return m_picture; }

    void Image_AreaDefineDblClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    double scale() const; // dots per inch / 96

    QWidget *m_main;
    QImage m_picture;
    QString m_path;
    QPoint m_pressAt;
    QPoint m_dragOffset;
    bool m_pressed = false;
    bool m_dragging = false;
};
