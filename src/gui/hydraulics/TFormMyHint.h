#pragma once
// The picture window behind the input labels: nine explanations (tags 1–9) of the
// inputs of the calculation panel, from the design standards. One is shown at a time,
// centred on the main window; a click on it closes the window.
#include <QDialog>

namespace Ui {
class TFormMyHint;
}
class QLabel;

class TFormMyHint : public QDialog {
    Q_OBJECT
public:
    explicit TFormMyHint(QWidget *owner);
    ~TFormMyHint() override;

    // Shows the picture with tag under caption, modally.
    void ShowPicture(int tag, const QString &caption, QWidget *mainWindow);
    // The steps of ShowPicture before the window opens: caption, picture, size and place.
    void PreparePicture(int tag, const QString &caption, QWidget *mainWindow);

    QLabel *picture(int tag) const;
    int shownTag() const { return m_shownTag; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Image1Click();

    std::unique_ptr<Ui::TFormMyHint> ui;
    QList<QLabel *> m_pictures;
    int m_shownTag = 0;
};
