#pragma once
// How the main window words a calculation error: the error's text without the "出错："
// that the message box puts before it, and the evaluator's messages in plain Chinese
// that say what is wrong with the formula.
#include <QString>

// The error as the window shows it after "出错：".
QString CalcErrorDisplayText(const QString &error);

// Why a run that found no formula computed nothing: the last line of its book.
QString NoFormulaReason(const QString &book);
