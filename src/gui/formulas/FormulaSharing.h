#pragma once
// The window's side of sharing a formula: the upload address of this build (the product
// site's upload page; tests point it at their own server), and one upload run with the
// wait cursor, its reply shown in the "信息" box or its error in the error box.
#include "online/ShareFormula.h"

#include <QUrl>

class QWidget;

namespace FormulaSharing {
QUrl uploadAddress();
// An empty address restores the site's own.
void setUploadAddress(const QUrl &address);

// Shares request (its address and user agent are filled in here) and tells the user how
// it went. Returns true when the server answered.
bool Share(QWidget *parent, ShareRequest request);
}
