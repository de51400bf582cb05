#pragma once
// The area of the outdoor detailed calculation: the segment grid with its popup menu,
// the totals bar, and the commands of the button bar (enter, save, load, initial
// calculation, re-calculation, Excel export). The main window embeds it and forwards its buttons;
// what it needs of the window's inputs comes through the hooks.
#include "data/DetailDataFile.h"
#include "model/BookHeading.h"
#include "network/NetworkCalc.h"
#include "network/SegmentChecks.h"
#include "network/SegmentRows.h"
#include "gui/detailcalc/TFormAddDetailData.h"
#include "gui/detailcalc/TFormDetailCalc.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressDialog;
class QTableWidget;
class StormCalcCore;
class TFormAddDetailData;
class TFormDetailCalc;

struct DetailCalcHooks {
    // The window's mode-4 inputs for the calculation and for the segment dialog
    // (t1, default slope, P, material, ditch width and roughness, 按内径计算, place, formula).
    std::function<NetworkInputs()> inputs;
    // What a load writes back: place, P, t1, default material, 按内径计算, default slope.
    std::function<void(const DetailDataFile::Settings &)> applySettings;
    // The driver refused an input of the window (its balloon).
    std::function<void(const CalcInputError &)> showInputError;
    // File dialogs and questions; tests answer them.
    std::function<QString(const QString &proposed)> chooseSaveFile;
    std::function<QString()> chooseOpenFile;
    std::function<bool(const QString &caption, const QString &text, bool question)> confirm;
    // The Excel export: its save dialog (the proposed name in, the chosen path out, empty
    // when cancelled), sending an existing file to the trash, opening the workbook.
    // Unset: QFileDialog, QFile::moveToTrash and QDesktopServices::openUrl.
    std::function<QString(const QString &proposed)> chooseExportFile;
    std::function<bool(const QString &path)> moveToTrash;
    std::function<void(const QString &path)> openDocument;
    // Quitting with segments typed since the last save: 0 保存, 1 不保存, 2 取消.
    std::function<int()> askSaveChanges;
    // The progress dialog of long work (a large network) as it starts; tests set its
    // delay and press its 取消.
    std::function<void(QProgressDialog *)> progressStarted;
};

class DetailCalcPanel : public QWidget {
    Q_OBJECT
public:
    DetailCalcPanel(StormCalcCore &core, DetailCalcHooks hooks, QWidget *parent = nullptr);
    ~DetailCalcPanel() override;

    // The widget that the enlarged window takes over (the window's whole mode-4 frame;
    // this panel unless set).
    void setCalculationArea(QWidget *area) { m_area = area; }

    // Button bar: 1 输入数据, 2 保存数据, 3 载入数据, 4 初算, 5 输出结果, 6 复算.
    void btn_XiangSuan1Click(int tag);

    void ShowAddSegmentDialog();
    void ShowInsertSegmentDialog();
    void ShowModifySegmentDialog();
    void mni_InsertRowClick();
    void DeleteSegment();
    void MoveSegmentUp();
    void MoveSegmentDown();
    void mni_ClearAllDataClick();
    void mni_MaxXiangSuanAreaClick(bool checked);
    void CalcNetworkNow(bool recalc);
    // True when the file was written.
    bool SaveDetailData();
    void LoadDetailData();
    bool SaveDetailDataTo(const QString &path);
    // Writes the calculated grid as an Excel calculation book and opens it.
    void ExportCalcBook();

    const SegmentList &segments() const { return m_segments; }
    QTableWidget *grid() const { return SG_DetailCalc; }
    QLineEdit *totalPipeLength() const { return edt_TotalPipeLength; }
    QLineEdit *totalArea() const { return edt_TotalAreaNum; }
    QMenu *popupMenu() const { return PopupMenu_StringGrid; }
    TFormAddDetailData *segmentDialog() const { return m_dialog; }
    int selectedRow() const; // 1-based grid row, 0 for none

    // Results out of date: the first grid row (1-based) whose computed cells no longer
    // follow from the inputs, 0 when every result is current. An edit of a segment makes
    // its row and every row downstream stale; a change of t1, P, place, formula or the
    // extra-flow rule makes all rows stale. A calculation makes them current again.
    int staleFromRow() const { return m_staleFrom; }
    void markStale(int fromRow);
    void markAllStale() { markStale(1); }
    // The status line: the stale note, else the checks' summary and slope notes.
    QString statusText() const;
    QLabel *statusLabel() const { return m_status; }
    const QList<SegmentCheck> &checks() const { return m_checks; }

    // Segments typed, changed, moved or deleted since the last save or load.
    bool hasUnsavedChanges() const { return m_unsaved; }
    // Asks 保存/不保存/取消 when there are unsaved changes; true when the window may close.
    bool MayClose();
    void setAskSaveChanges(std::function<int()> ask) { m_hooks.askSaveChanges = std::move(ask); }

    // The old rule for extra flows (counted in their own segment only), a check item of
    // the popup menu; off by default.
    bool extraFlowOwnSegmentOnly() const;
    void setExtraFlowOwnSegmentOnly(bool on);

    // The workbook's heading line, given in the dialog of the popup menu's 计算书表头….
    const BookHeading &bookHeading() const { return m_heading; }
    void setBookHeading(const BookHeading &heading) { m_heading = heading; }
    // The heading dialog; true when the user accepted it.
    bool EditBookHeading();

Q_SIGNALS:
    void statusChanged(const QString &text);

private:
    void RenderSegmentRows(int firstRow, int lastRow);
    // Fills the grid from the rows; false when the user cancelled the progress dialog.
    bool syncGrid();
    int m_syncCount = 0; // grid passes so far
    // Long work on a large network shows its progress (from half a second on), with
    // 取消 when cancellable; none for a network small enough to fill the grid at once.
    std::unique_ptr<QProgressDialog> startProgress(const QString &label, int rows, bool cancellable);
    QProgressDialog *m_progress = nullptr; // the dialog of the work under way
    void selectRow(int row);
    TFormAddDetailData *newDialog();
    void storeSegment(const TDetailCalcData &s, int mode);
    QWidget *dialogOwner();
    bool ask(const QString &caption, const QString &text, bool question);
    void showMessage(const QString &caption, const QString &text, bool error);
    NetworkInputs inputs() const;
    void segmentsEdited(int fromRow);
    void updateTotals();
    void showStatus();

    StormCalcCore &m_core;
    DetailCalcHooks m_hooks;
    SegmentList m_segments;
    SegmentGridTexts m_rows;
    QTableWidget *SG_DetailCalc;
    QLineEdit *edt_TotalPipeLength;
    QLineEdit *edt_TotalAreaNum;
    QMenu *PopupMenu_StringGrid;
    QAction *mni_MaxXiangSuanArea;
    QAction *mni_OldExtraFlowRule;
    QLabel *m_status;
    int m_staleFrom = 0;
    bool m_unsaved = false;
    QList<SegmentCheck> m_checks; // of the calculated rows
    BookHeading m_heading;
    QStringList m_slopeNotes;     // slopes 0 that took the default slope in the last run
    QPointer<TFormAddDetailData> m_dialog;
    QPointer<TFormDetailCalc> m_enlarged;
    QWidget *m_area = nullptr;
    int m_dialogRow = 0; // grid row the dialog's insert or modify works on
};
