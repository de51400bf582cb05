#pragma once
// The program's message boxes. Every window shows its messages through here, so that
// a test can take them instead of a modal box (setHandler).
#include <QMessageBox>
#include <QString>

#include <functional>

namespace MessageBoxes {
using Handler = std::function<void(const QString &caption, const QString &text, QMessageBox::Icon icon)>;

// With a handler installed, messages go to it and no box is shown; an empty handler
// restores the boxes.
void setHandler(Handler handler);

void show(QWidget *parent, const QString &caption, const QString &text, QMessageBox::Icon icon);
// "出错：" + message, caption "错误", error icon.
void showError(QWidget *parent, const QString &message);
}
