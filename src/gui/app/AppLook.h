#pragma once
// Fonts and titles the windows share. The fonts are asked for by their Windows names
// first and fall back to the Noto CJK families where those are missing.
#include <QFont>
#include <QIcon>
#include <QString>

namespace AppLook {
// 微软雅黑 (else Noto Sans CJK SC) at a point size.
QFont uiFont(int pointSize = 9);
// 微软雅黑 (else Noto Sans CJK SC) with characters of a pixel height.
QFont uiFontPixels(int pixels);
// 宋体 (else Noto Serif CJK SC) with characters of a pixel height.
QFont serifFontPixels(int pixels);

// Host of the product web site of this build ("www.example.cn").
QString siteHost();
// "岚泽汇川 host": the title plain message boxes carry.
QString applicationTitle();
// "岚泽汇川 (host) Ver2.31": the caption of the main window once it has started.
QString mainCaption();

// The program's icon, a rain drop over the section of a part-full pipe, drawn as
// resources/icons/pluvix.svg draws it (the menu entry uses that file).
QIcon programIcon();
}
