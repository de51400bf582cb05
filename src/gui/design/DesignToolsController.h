#pragma once
// The commands of the main window around design and printing: the intensity curves and
// the Chicago design storm windows (工具), printing the calculation book and exporting
// it as PDF (文件). Lives as a child of the main window; what it needs of the window
// comes through the hooks.
#include "design/IntensityRelation.h"
#include "gui/design/TFormChicagoStorm.h"
#include "gui/design/TFormIdfCurves.h"
#include "print/PrintedBook.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

struct DesignToolHooks {
    // The relation of the main window's place and formula as they stand; null with why
    // when no place is selected.
    std::function<std::unique_ptr<IntensityRelation>(QString *why)> relation;
    // The main window's P, for the design storm's first value.
    std::function<double()> repeatYear;
    // The calculation book as the window shows it (the mode's book or the segment grid);
    // none with why when there is nothing to print.
    std::function<std::optional<PrintedBook>(QString *why)> book;
    // Where the book goes: the proposed name "北京-北京 计算书.pdf".
    std::function<QString()> proposedPdfName;
};

class DesignToolsController : public QObject {
    Q_OBJECT
public:
    DesignToolsController(QWidget *window, DesignToolHooks hooks);

    void OpenIdfCurves();
    void OpenChicagoStorm();
    void PrintBook();
    // Asks for a file and writes the book as PDF; the written path, empty when nothing
    // was written.
    QString ExportPdf();

    TFormIdfCurves *idfWindow() const { return m_idf; }
    TFormChicagoStorm *chicagoWindow() const { return m_chicago; }

private:
    QWidget *window() const;
    void showError(const QString &message);

    DesignToolHooks m_hooks;
    QPointer<TFormIdfCurves> m_idf;
    QPointer<TFormChicagoStorm> m_chicago;
};
