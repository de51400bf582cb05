#pragma once
// The numeric inputs of the tool windows: a key filter that lets only digits, "." and
// editing keys through (the input method stays closed), and reading a number greater
// than 0 that, when it is not one, points the window's balloon at the input.
#include <QObject>
#include <QString>

#include <optional>

class BalloonHint;
class QLineEdit;

namespace ToolInputs {
// Digits, "." and editing keys only; no input method.
void filterDigits(QLineEdit *edit);
// The edit's number when it is one greater than 0. Otherwise, while the window shows,
// the edit takes the focus and the balloon shows "出错：" + label + "数值有误，请检查！"
// over it for 5000 ms.
std::optional<double> read(QLineEdit *edit, const QString &label, BalloonHint *balloon);
// The balloon over an input with a message, when the window shows.
void point(QWidget *input, const QString &message, BalloonHint *balloon);
}
