#include "gui/formulas/FormulaSharing.h"

#include "base/CoreError.h"
#include "data/FormulaDatabase.h"
#include "gui/app/MessageBoxes.h"
#include "online/SiteAddress.h"

#include <QApplication>

namespace FormulaSharing {

namespace {
QUrl &addressOverride()
{
    static QUrl address;
    return address;
}
}

QUrl uploadAddress()
{
    if (!addressOverride().isEmpty())
        return addressOverride();
    return SiteUrl(QStringLiteral("/zb_users/upload/pluvix/upload.php"));
}

void setUploadAddress(const QUrl &address) { addressOverride() = address; }

bool Share(QWidget *parent, ShareRequest request)
{
    request.address = uploadAddress();
    request.upload.userAgent = QStringLiteral("Pluvix/") + QLatin1String(FormulaDatabase::ProgramVersion);
    QString reply;
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        reply = ShareFormula(request);
    } catch (const CoreError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (!error.isNull()) {
        MessageBoxes::showError(parent, error);
        return false;
    }
    MessageBoxes::show(parent, QStringLiteral("信息"), reply, QMessageBox::Information);
    return true;
}

}
