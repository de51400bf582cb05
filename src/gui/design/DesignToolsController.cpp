#include "gui/design/DesignToolsController.h"

#include "base/CoreError.h"
#include "gui/app/MessageBoxes.h"
#include "gui/design/DesignFiles.h"
#include "gui/design/TFormChicagoStorm.h"
#include "gui/design/TFormIdfCurves.h"
#include "print/BookPainter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

DesignToolsController::DesignToolsController(QWidget *window, DesignToolHooks hooks)
    : QObject(window), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("DesignToolsController"));
}

QWidget *DesignToolsController::window() const
{
    return qobject_cast<QWidget *>(parent());
}

void DesignToolsController::showError(const QString &message)
{
    MessageBoxes::showError(window(), message);
}

void DesignToolsController::OpenIdfCurves()
{
    QString why;
    const std::unique_ptr<IntensityRelation> relation = m_hooks.relation(&why);
    if (!relation) {
        MessageBoxes::show(window(), QStringLiteral("提示"), why, QMessageBox::Information);
        return;
    }
    // The window shows the place and formula of this moment; opening it again takes the
    // main window's present choice.
    if (m_idf)
        m_idf->close();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_idf = new TFormIdfCurves(*relation, window());
    QApplication::restoreOverrideCursor();
    m_idf->show();
    m_idf->activateWindow();
}

void DesignToolsController::OpenChicagoStorm()
{
    QString why;
    if (!m_hooks.relation(&why)) {
        MessageBoxes::show(window(), QStringLiteral("提示"), why, QMessageBox::Information);
        return;
    }
    if (!m_chicago) {
        m_chicago = new TFormChicagoStorm(
            [this] {
                QString ignored;
                return m_hooks.relation(&ignored);
            },
            m_hooks.repeatYear ? m_hooks.repeatYear() : 2, window());
    } else {
        m_chicago->Calculate(); // the main window's place may have changed
    }
    m_chicago->show();
    m_chicago->raise();
    m_chicago->activateWindow();
}

void DesignToolsController::PrintBook()
{
    QString why;
    const std::optional<PrintedBook> book = m_hooks.book(&why);
    if (!book) {
        MessageBoxes::show(window(), QStringLiteral("提示"), why, QMessageBox::Information);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(book->title + u' ' + book->place);
    printer.setPageOrientation(book->network ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, window());
    dialog.setWindowTitle(QStringLiteral("打印计算书"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (PaintBook(*book, printer) == 0)
        showError(QStringLiteral("无法打印计算书"));
}

QString DesignToolsController::ExportPdf()
{
    QString why;
    const std::optional<PrintedBook> book = m_hooks.book(&why);
    if (!book) {
        MessageBoxes::show(window(), QStringLiteral("提示"), why, QMessageBox::Information);
        return QString();
    }
    const QString path = DesignFiles::chooseSaveFile(window(), QStringLiteral("导出PDF"), m_hooks.proposedPdfName(),
                                                     QStringLiteral("PDF文件 (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return QString();
    try {
        WriteBookPdf(*book, path);
    } catch (const CoreError &e) {
        showError(e.message());
        return QString();
    }
    return path;
}
