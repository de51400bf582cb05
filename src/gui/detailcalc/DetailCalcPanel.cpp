#include "gui/detailcalc/DetailCalcPanel.h"

#include "base/CoreError.h"
#include "base/NumberText.h"
#include "calc/CalcModes.h"
#include "calc/StormCalcCore.h"
#include "export/CalcBookExport.h"
#include "gui/app/MessageBoxes.h"
#include "gui/detailcalc/TFormAddDetailData.h"
#include "gui/detailcalc/TFormDetailCalc.h"
#include "hydraulics/PipeCatalogue.h"

#include <QAction>
#include <QScopeGuard>

#include <array>
#include <QDate>
#include "gui/app/ExternalOpen.h"
#include "gui/app/RecentFolders.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The columns a calculation writes: greyed while out of date.
const QList<int> kComputedColumns{3, 5, 6, 7, 9, 10, 12, 14, 15, 17, 18, 19};

// One cell of the segment grid. What is the same for every cell (centred text, the
// column title as the accessible description) or follows from the cell's text and note
// (the accessible text) is answered here rather than stored in each of the grid's
// hundreds of thousands of cells; only the text and what differs from the plain cell
// (a note, its colour, the grey of an out-of-date result) are stored.
class SegmentCell : public QTableWidgetItem {
public:
    QVariant data(int role) const override
    {
        switch (role) {
        case Qt::TextAlignmentRole:
            return int(Qt::AlignCenter);
        case Qt::AccessibleTextRole: {
            const QString note = toolTip();
            return note.isEmpty() ? text() : text() + QStringLiteral("，") + note;
        }
        case Qt::AccessibleDescriptionRole:
            return SegmentColumnHeaders()[std::size_t(column())];
        default:
            return QTableWidgetItem::data(role);
        }
    }
};

// The window's inputs as a data file keeps them.
DetailDataFile::Settings settingsOf(const CalcInputTexts &t)
{
    return {t.province, t.city, t.repeatYear, t.stormTime, t.material, t.calcByInner, t.hengGuanPoDu};
}

// Sets a role only when its value changes (an invalid value: the plain cell's).
void setRole(QTableWidgetItem *cell, int role, const QVariant &value)
{
    if (cell->data(role) != value)
        cell->setData(role, value);
}

} // namespace

DetailCalcPanel::DetailCalcPanel(StormCalcCore &core, DetailCalcHooks hooks, QWidget *parent)
    : QWidget(parent), m_core(core), m_hooks(std::move(hooks)), m_area(this)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    SG_DetailCalc = new QTableWidget(this);
    SG_DetailCalc->setObjectName(QStringLiteral("SG_DetailCalc"));
    SG_DetailCalc->setColumnCount(SegmentColumnCount);
    SG_DetailCalc->verticalHeader()->setVisible(false);
    SG_DetailCalc->verticalHeader()->setDefaultSectionSize(22); // row height, px
    SG_DetailCalc->setSelectionBehavior(QAbstractItemView::SelectRows);
    SG_DetailCalc->setSelectionMode(QAbstractItemView::SingleSelection);
    SG_DetailCalc->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SG_DetailCalc->setContextMenuPolicy(Qt::CustomContextMenu);
    SG_DetailCalc->horizontalHeader()->setHighlightSections(false);
    const QFontMetrics metrics(font());
    for (int c = 0; c < SegmentColumnCount; ++c) {
        const QString &header = SegmentColumnHeaders()[std::size_t(c)];
        SG_DetailCalc->setHorizontalHeaderItem(c, new QTableWidgetItem(header));
        SG_DetailCalc->setColumnWidth(c, metrics.horizontalAdvance(header) + 10); // px
    }
    SG_DetailCalc->setColumnWidth(13, 120); // the material column, px
    // Ten rows at least, also on a small or scaled screen (the window scrolls instead).
    SG_DetailCalc->setMinimumHeight(2 * SG_DetailCalc->frameWidth() + SG_DetailCalc->horizontalHeader()->sizeHint().height()
                                    + 10 * SG_DetailCalc->verticalHeader()->defaultSectionSize()
                                    + SG_DetailCalc->horizontalScrollBar()->sizeHint().height());
    layout->addWidget(SG_DetailCalc, 1);

    // Totals bar.
    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel_CalcDetailBottom"));
    auto *totals = new QHBoxLayout(bottom);
    totals->setContentsMargins(4, 2, 4, 2);
    const auto total = [&](const QString &caption, const QString &unit, const QString &name) {
        totals->addWidget(new QLabel(caption, bottom));
        auto *e = new QLineEdit(QStringLiteral("0.00"), bottom);
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setAccessibleName(caption.chopped(1));
        e->setFixedWidth(110);
        e->setStyleSheet(QStringLiteral("QLineEdit { background: #e8e8e8; }"));
        totals->addWidget(e);
        totals->addWidget(new QLabel(unit, bottom));
        totals->addSpacing(16);
        return e;
    };
    edt_TotalPipeLength = total(QStringLiteral("管(沟)总长度："), QStringLiteral("m"), QStringLiteral("edt_TotalPipeLength"));
    edt_TotalAreaNum = total(QStringLiteral("区域总面积："), QStringLiteral("ha"), QStringLiteral("edt_TotalAreaNum"));
    // The status line: out-of-date results, else the checks of the last calculation.
    m_status = new QLabel(bottom);
    m_status->setObjectName(QStringLiteral("lbl_DetailStatus"));
    m_status->setAccessibleName(QStringLiteral("室外详算状态"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    totals->addWidget(m_status, 1);
    layout->addWidget(bottom);

    // Popup menu.
    PopupMenu_StringGrid = new QMenu(this);
    const auto item = [&](const QString &caption, const QKeySequence &keys, auto handler) {
        QAction *a = PopupMenu_StringGrid->addAction(caption);
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a); // the shortcut works while the area has the focus
        }
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    item(QStringLiteral("添加 ..."), {}, [this] { ShowAddSegmentDialog(); });
    item(QStringLiteral("修改 ..."), {}, [this] { ShowModifySegmentDialog(); });
    item(QStringLiteral("插入一行"), QKeySequence(Qt::CTRL | Qt::Key_Insert), [this] { mni_InsertRowClick(); });
    item(QStringLiteral("删除一行"), QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { DeleteSegment(); });
    PopupMenu_StringGrid->addSeparator();
    item(QStringLiteral("向上移动"), QKeySequence(Qt::CTRL | Qt::Key_U), [this] { MoveSegmentUp(); });
    item(QStringLiteral("向下移动"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] { MoveSegmentDown(); });
    PopupMenu_StringGrid->addSeparator();
    item(QStringLiteral("清空所有数据"), {}, [this] { mni_ClearAllDataClick(); });
    PopupMenu_StringGrid->addSeparator();
    mni_MaxXiangSuanArea = PopupMenu_StringGrid->addAction(QStringLiteral("最大化计算区"));
    mni_MaxXiangSuanArea->setCheckable(true);
    mni_MaxXiangSuanArea->setShortcut(QKeySequence(Qt::Key_F11));
    mni_MaxXiangSuanArea->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mni_MaxXiangSuanArea);
    connect(mni_MaxXiangSuanArea, &QAction::triggered, this, [this](bool on) { mni_MaxXiangSuanAreaClick(on); });
    PopupMenu_StringGrid->addSeparator();
    mni_OldExtraFlowRule = PopupMenu_StringGrid->addAction(QStringLiteral("附加流量只计入本管段（旧规则）"));
    mni_OldExtraFlowRule->setObjectName(QStringLiteral("mni_OldExtraFlowRule"));
    mni_OldExtraFlowRule->setCheckable(true);
    mni_OldExtraFlowRule->setToolTip(QStringLiteral("用于复现旧计算书；默认附加流量计入该管段及下游各管段"));
    connect(mni_OldExtraFlowRule, &QAction::toggled, this, [this] { markAllStale(); });
    QAction *heading = PopupMenu_StringGrid->addAction(QStringLiteral("计算书表头…"));
    heading->setObjectName(QStringLiteral("mni_BookHeading"));
    heading->setToolTip(QStringLiteral("输出结果的表格中的编制单位、计算人和复核"));
    connect(heading, &QAction::triggered, this, [this] { EditBookHeading(); });

    connect(SG_DetailCalc, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu_StringGrid->popup(SG_DetailCalc->viewport()->mapToGlobal(pos)); });
    connect(SG_DetailCalc, &QTableWidget::cellDoubleClicked, this, [this] { ShowModifySegmentDialog(); });

    m_rows.append(SegmentRowTexts{}); // header plus one empty data row
    syncGrid();
}

DetailCalcPanel::~DetailCalcPanel()
{
    if (m_dialog)
        delete m_dialog.data();
}

NetworkInputs DetailCalcPanel::inputs() const
{
    if (m_hooks.inputs)
        return m_hooks.inputs();
    NetworkInputs in; // without a window: the defaults of the mode
    in.texts = DefaultInputTexts(4);
    in.texts.province = m_core.currentProvince();
    in.texts.city = m_core.currentCity();
    in.extraFlowOwnSegmentOnly = extraFlowOwnSegmentOnly();
    return in;
}

bool DetailCalcPanel::extraFlowOwnSegmentOnly() const { return mni_OldExtraFlowRule->isChecked(); }

void DetailCalcPanel::setExtraFlowOwnSegmentOnly(bool on) { mni_OldExtraFlowRule->setChecked(on); }

void DetailCalcPanel::markStale(int fromRow)
{
    if (fromRow >= 1 && fromRow <= m_segments.size())
        m_staleFrom = m_staleFrom == 0 ? fromRow : std::min(m_staleFrom, fromRow);
    if (m_staleFrom > m_segments.size())
        m_staleFrom = 0;
    syncGrid();
}

void DetailCalcPanel::segmentsEdited(int fromRow)
{
    m_unsaved = true;
    m_checks = m_checks.mid(0, std::max(0, fromRow - 1));
    updateTotals();
    markStale(fromRow);
}

void DetailCalcPanel::updateTotals()
{
    double length = 0, area = 0;
    for (const TDetailCalcData &s : m_segments) {
        length += s.D_管段长度_m;
        area += s.D_本段汇水面积_ha;
    }
    edt_TotalPipeLength->setText(FormatDecimals(2, length));
    edt_TotalAreaNum->setText(FormatDecimals(4, area));
}

QString DetailCalcPanel::statusText() const
{
    if (m_staleFrom > 0)
        return QStringLiteral("管段“%1”起的计算结果已过期（灰色），请点击“初算”或“复算”。").arg(SegmentLabel(m_staleFrom));
    QStringList parts;
    if (const QString summary = CheckSummary(m_checks); !summary.isEmpty())
        parts << summary;
    parts << m_slopeNotes;
    return parts.join(QStringLiteral("；"));
}

void DetailCalcPanel::showStatus()
{
    const QString text = statusText();
    if (m_status->text() == text)
        return;
    m_status->setText(text);
    m_status->setStyleSheet(m_staleFrom > 0 || !CheckSummary(m_checks).isEmpty() ? QStringLiteral("color: #b00000;")
                                                                                   : QString());
    Q_EMIT statusChanged(text);
}

bool DetailCalcPanel::MayClose()
{
    if (!m_unsaved || m_segments.isEmpty())
        return true;
    int answer = 2;
    if (m_hooks.askSaveChanges) {
        answer = m_hooks.askSaveChanges();
    } else {
        QMessageBox box(QMessageBox::Question, QStringLiteral("退出"),
                        QStringLiteral("室外详算的管段数据已修改，退出前要保存吗？"), QMessageBox::NoButton, this);
        QPushButton *save = box.addButton(QStringLiteral("保存"), QMessageBox::AcceptRole);
        QPushButton *discard = box.addButton(QStringLiteral("不保存"), QMessageBox::DestructiveRole);
        QPushButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setDefaultButton(save);
        box.setEscapeButton(cancel);
        box.exec();
        answer = box.clickedButton() == save ? 0 : box.clickedButton() == discard ? 1 : 2;
    }
    if (answer == 1)
        return true;
    if (answer == 0)
        return SaveDetailData(); // a cancelled save dialog keeps the program open
    return false;
}

bool DetailCalcPanel::ask(const QString &caption, const QString &text, bool question)
{
    if (m_hooks.confirm)
        return m_hooks.confirm(caption, text, question);
    QMessageBox box(question ? QMessageBox::Question : QMessageBox::Warning, caption, text,
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

void DetailCalcPanel::showMessage(const QString &caption, const QString &text, bool error)
{
    MessageBoxes::show(this, caption, text, error ? QMessageBox::Critical : QMessageBox::Information);
}

int DetailCalcPanel::selectedRow() const
{
    const int row = SG_DetailCalc->currentRow();
    return row < 0 ? 0 : row + 1;
}

void DetailCalcPanel::selectRow(int row)
{
    if (row >= 1 && row <= SG_DetailCalc->rowCount())
        SG_DetailCalc->selectRow(row - 1);
}

void DetailCalcPanel::RenderSegmentRows(int firstRow, int lastRow)
{
    ::RenderSegmentRows(m_rows, m_segments, firstRow, lastRow, inputs().texts.calcByInner);
    syncGrid();
}

std::unique_ptr<QProgressDialog> DetailCalcPanel::startProgress(const QString &label, int rows, bool cancellable)
{
    constexpr int LargeNetwork = 2000; // segments; a smaller grid fills well within a second
    if (rows < LargeNetwork)
        return nullptr;
    auto progress = std::make_unique<QProgressDialog>(label, cancellable ? QStringLiteral("取消") : QString(), 0, rows,
                                                      dialogOwner());
    if (!cancellable)
        progress->setCancelButton(nullptr);
    progress->setWindowTitle(QStringLiteral("室外详算"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(500);
    progress->setAutoReset(false);
    progress->setValue(0);
    if (m_hooks.progressStarted)
        m_hooks.progressStarted(progress.get());
    return progress;
}

bool DetailCalcPanel::syncGrid()
{
    const QSignalBlocker block(SG_DetailCalc);
    SG_DetailCalc->setUpdatesEnabled(false);
    SG_DetailCalc->setRowCount(int(m_rows.size()));
    // The colours and the computed columns, looked up once for every cell.
    const QVariant firstColumn(palette().button()), grey(QBrush(Qt::gray)), marked(QBrush(QColor(0xff, 0xd6, 0xd6)));
    std::array<bool, SegmentColumnCount> computedColumn{};
    for (int c : kComputedColumns)
        computedColumn[std::size_t(c)] = true;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_progress && r % 500 == 0) {
            m_progress->setValue(r);
            if (m_progress->wasCanceled()) {
                SG_DetailCalc->setUpdatesEnabled(true);
                return false;
            }
        }
        const bool stale = m_staleFrom > 0 && r + 1 >= m_staleFrom && r < m_segments.size();
        for (int c = 0; c < SegmentColumnCount; ++c) {
            QString text = m_rows[r][std::size_t(c)];
            QString note;
            QVariant background = c == 0 ? firstColumn : QVariant();
            const bool computed = computedColumn[std::size_t(c)];
            if (stale && computed && !text.isEmpty()) {
                note = QStringLiteral("计算结果已过期，请重新计算");
            } else if (!stale && r < m_checks.size() && !text.isEmpty()) {
                // The marks stand in the cells they concern, in words a screen reader reads.
                const SegmentCheck &check = m_checks.at(r);
                if (c == 18 && check.overloaded)
                    note = QStringLiteral("超负荷");
                else if (c == 17 && (check.tooSlow || check.tooFast))
                    note = check.tooSlow ? QStringLiteral("流速过低") : QStringLiteral("流速过高");
                else if (c == 12 && check.lessThanUpstream)
                    note = QStringLiteral("小于上游");
                if (!note.isEmpty()) {
                    text += QStringLiteral("（") + note + QStringLiteral("）");
                    background = marked;
                }
            }
            // A new cell is filled before it joins the grid, which then takes it in once.
            QTableWidgetItem *cell = SG_DetailCalc->item(r, c);
            const bool fresh = !cell;
            if (fresh)
                cell = new SegmentCell;
            if (cell->text() != text)
                cell->setText(text);
            setRole(cell, Qt::ForegroundRole, stale && computed ? grey : QVariant());
            setRole(cell, Qt::BackgroundRole, background);
            setRole(cell, Qt::ToolTipRole, note.isEmpty() ? QVariant() : QVariant(note));
            if (fresh)
                SG_DetailCalc->setItem(r, c, cell);
        }
    }
    SG_DetailCalc->setUpdatesEnabled(true);
    ++m_syncCount;
    showStatus();
    return true;
}

void DetailCalcPanel::btn_XiangSuan1Click(int tag)
{
    switch (tag) {
    case 1: ShowAddSegmentDialog(); break;
    case 2: SaveDetailData(); break;
    case 3: LoadDetailData(); break;
    case 4: CalcNetworkNow(false); break;
    case 5: ExportCalcBook(); break;
    case 6: CalcNetworkNow(true); break;
    default: break;
    }
}

QWidget *DetailCalcPanel::dialogOwner()
{
    if (m_enlarged)
        return m_enlarged;
    return window();
}

TFormAddDetailData *DetailCalcPanel::newDialog()
{
    if (m_dialog)
        delete m_dialog.data();
    m_dialog = new TFormAddDetailData(m_core.pipeCatalogue(), dialogOwner());
    m_dialog->onStore = [this](const TDetailCalcData &s, TFormAddDetailData::Mode mode) { storeSegment(s, int(mode)); };
    m_dialog->recordToModify = [this] {
        return m_dialogRow >= 1 && m_dialogRow <= m_segments.size() ? m_segments.at(m_dialogRow - 1) : TDetailCalcData{};
    };
    return m_dialog;
}

void DetailCalcPanel::ShowAddSegmentDialog()
{
    TFormAddDetailData *d = newDialog();
    const NetworkInputs in = inputs();
    const QStringList materials = m_core.pipeCatalogue().Materials(true);
    d->setMode(TFormAddDetailData::Mode::Add);
    d->setMaterials(materials, int(materials.indexOf(in.texts.material)));
    d->setDefaults(in.texts.hengGuanPoDu, in.texts.repeatYear, in.texts.gouKuan, in.texts.gouCuCaoXiShu);
    d->show();
    d->activateWindow();
}

void DetailCalcPanel::ShowInsertSegmentDialog()
{
    m_dialogRow = selectedRow();
    TFormAddDetailData *d = m_dialog;
    if (!d) {
        // A new dialog offers the window's materials and defaults, as the add command does.
        d = newDialog();
        const NetworkInputs in = inputs();
        const QStringList materials = m_core.pipeCatalogue().Materials(true);
        d->setMaterials(materials, int(materials.indexOf(in.texts.material)));
        d->setMode(TFormAddDetailData::Mode::Insert);
        d->setDefaults(in.texts.hengGuanPoDu, in.texts.repeatYear, in.texts.gouKuan, in.texts.gouCuCaoXiShu);
    }
    d->setMode(TFormAddDetailData::Mode::Insert);
    // Centred on the window, its bottom edge at the top of the grid.
    const QWidget *w = window();
    const QPoint gridTop = SG_DetailCalc->mapToGlobal(QPoint(0, 0));
    d->move(w->geometry().center().x() - d->width() / 2, std::max(0, gridTop.y() - d->height()));
    d->show();
    d->activateWindow();
}

void DetailCalcPanel::ShowModifySegmentDialog()
{
    const int row = selectedRow();
    if (row < 1 || m_segments.isEmpty() || row > m_segments.size())
        return;
    m_dialogRow = row;
    TFormAddDetailData *d = newDialog();
    const QStringList materials = m_core.pipeCatalogue().Materials(true);
    d->setMode(TFormAddDetailData::Mode::Modify);
    int selected = int(materials.indexOf(inputs().texts.material));
    d->setMaterials(materials, selected);
    d->fillFromRecord(m_segments.at(row - 1));
    d->show();
    d->activateWindow();
}

void DetailCalcPanel::storeSegment(const TDetailCalcData &s, int mode)
{
    switch (TFormAddDetailData::Mode(mode)) {
    case TFormAddDetailData::Mode::Add: {
        m_segments.append(s);
        const int row = int(m_segments.size());
        RenderSegmentRows(row, row);
        segmentsEdited(row);
        break;
    }
    case TFormAddDetailData::Mode::Modify:
        if (m_dialogRow < 1 || m_dialogRow > m_segments.size())
            return; // the row went away meanwhile
        m_segments[m_dialogRow - 1] = s;
        RenderSegmentRows(m_dialogRow, m_dialogRow);
        segmentsEdited(m_dialogRow);
        break;
    case TFormAddDetailData::Mode::Insert: {
        const int row = std::clamp(m_dialogRow, 1, int(m_segments.size()) + 1);
        m_segments.insert(row - 1, s);
        m_rows.insert(row - 1, SegmentRowTexts{});
        RenderSegmentRows(row, int(m_segments.size()));
        segmentsEdited(row);
        break;
    }
    }
}

void DetailCalcPanel::mni_InsertRowClick()
{
    const int row = selectedRow();
    if (row < 1)
        ShowAddSegmentDialog();
    else if (m_rows.size() == 1)
        m_rows[0][0].trimmed().isEmpty() || m_segments.isEmpty() ? ShowAddSegmentDialog() : ShowInsertSegmentDialog();
    else
        ShowInsertSegmentDialog();
}

void DetailCalcPanel::DeleteSegment()
{
    const int row = selectedRow();
    if (row < 1 || m_segments.isEmpty() || row > m_segments.size())
        return;
    const QString label = m_rows.at(row - 1)[0].trimmed();
    if (!ask(QStringLiteral("删除"), QStringLiteral("确定要删除管段“%1”吗？").arg(label), false))
        return;
    m_segments.removeAt(row - 1);
    m_rows.removeAt(row - 1);
    if (m_staleFrom > row)
        --m_staleFrom;
    RenderSegmentRows(row, int(m_rows.size()));
    segmentsEdited(row);
}

void DetailCalcPanel::MoveSegmentUp()
{
    const int a = selectedRow();
    if (a < 2 || m_segments.isEmpty() || a > m_segments.size())
        return;
    m_segments.move(a - 1, a - 2);
    RenderSegmentRows(a - 1, a);
    segmentsEdited(a - 1);
    selectRow(a - 1);
}

void DetailCalcPanel::MoveSegmentDown()
{
    const int a = selectedRow();
    if (a < 1 || a >= m_segments.size())
        return;
    m_segments.move(a - 1, a);
    RenderSegmentRows(a, a + 1);
    segmentsEdited(a);
    selectRow(a + 1);
}

void DetailCalcPanel::mni_ClearAllDataClick()
{
    if (!ask(QStringLiteral("确认"), QStringLiteral("确定要清空所有的数据吗？"), false))
        return;
    m_rows = {SegmentRowTexts{}};
    m_segments.clear();
    m_staleFrom = 0;
    m_checks.clear();
    m_slopeNotes.clear();
    m_unsaved = false; // nothing is left to lose
    syncGrid();
    edt_TotalAreaNum->setText(QStringLiteral("0.0000"));
    edt_TotalPipeLength->setText(QStringLiteral("0.00"));
}

void DetailCalcPanel::mni_MaxXiangSuanAreaClick(bool checked)
{
    if (!checked) {
        if (m_enlarged)
            m_enlarged->close();
        return;
    }
    int width = 0;
    for (int c = 0; c < SegmentColumnCount; ++c)
        width += SG_DetailCalc->columnWidth(c) + 4;
    QFont gridFont(QStringList{QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC")});
    gridFont.setPointSize(9);
    SG_DetailCalc->setFont(gridFont);
    auto *window = new TFormDetailCalc(m_area, width + 10, nullptr);
    m_enlarged = window;
    window->exec();
    window->giveBack();
    delete window;
    const QSignalBlocker block(mni_MaxXiangSuanArea);
    mni_MaxXiangSuanArea->setChecked(false);
}

void DetailCalcPanel::CalcNetworkNow(bool recalc)
{
    // A load brings its own progress dialog; the buttons' calculation of a large
    // network shows one without 取消 (its results are written as they are shown).
    std::unique_ptr<QProgressDialog> own;
    if (!m_progress) {
        own = startProgress(QStringLiteral("正在计算 %1 个管段……").arg(m_segments.size()), int(m_segments.size()), false);
        m_progress = own.get();
    }
    const auto done = qScopeGuard([&] {
        if (own)
            m_progress = nullptr;
    });
    NetworkInputs in = inputs();
    in.recalc = recalc;
    const QStringList slopeNotes = DefaultSlopeNotes(m_segments, in.texts.hengGuanPoDu);
    const NetworkResult r = CalcNetwork(m_core, m_segments, in);
    if (!r.computed)
        return;
    edt_TotalPipeLength->setText(r.totalLength);
    edt_TotalAreaNum->setText(r.totalArea);
    if (r.inputError) {
        if (m_hooks.showInputError)
            m_hooks.showInputError(*r.inputError);
        else
            MessageBoxes::showError(this, r.inputError->label + QStringLiteral("数值有误，请检查！"));
        return;
    }
    // Rows from the one that stopped the run on keep results older than their inputs.
    m_staleFrom = 0;
    if (!r.error.isEmpty() || !r.segmentMessage.isEmpty())
        m_staleFrom = r.failedSegment >= 0 ? r.failedSegment + 1 : 1;
    const int calculated = m_staleFrom > 0 ? m_staleFrom - 1 : int(m_segments.size());
    m_checks = CheckSegments(m_segments, m_core.pipeCatalogue(), calculated);
    m_slopeNotes = slopeNotes;
    if (!r.error.isEmpty()) {
        syncGrid();
        MessageBoxes::showError(this, r.error);
        return;
    }
    if (!r.segmentMessage.isEmpty())
        showMessage(QStringLiteral("错误"), r.segmentMessage, true);
    RenderSegmentRows(1, int(m_rows.size()));
    selectRow(r.failedSegment + 1);
}

bool DetailCalcPanel::SaveDetailData()
{
    if (m_segments.isEmpty()) {
        showMessage(QStringLiteral("提示"), QStringLiteral("没有数据可以保存！"), false);
        return false;
    }
    const QString proposed =
        QStringLiteral("室外详算数据") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
    QString path = m_hooks.chooseSaveFile
                       ? m_hooks.chooseSaveFile(proposed)
                       : QFileDialog::getSaveFileName(this, QString(),
                                                      RecentFolders::inFolder(RecentFolders::Kind::DataFile, proposed),
                                                      QStringLiteral("文本文件 (*.txt);;所有文件 (*.*)"));
    if (path.trimmed().isEmpty())
        return false;
    RecentFolders::remember(RecentFolders::Kind::DataFile, path);
    const QFileInfo info(path);
    if (info.suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) != 0)
        path = info.path() + u'/' + (info.suffix().isEmpty() ? info.fileName() : info.completeBaseName()) + QStringLiteral(".txt");
    return SaveDetailDataTo(path);
}

bool DetailCalcPanel::SaveDetailDataTo(const QString &path)
{
    const NetworkInputs in = inputs();
    DetailDataFile::Content c;
    c.settings = settingsOf(in.texts);
    c.segments = m_segments;
    // Out-of-date results are not written as results: the inputs are saved (with the
    // locked diameters and depths) and the computed columns left at 0.
    if (m_staleFrom > 0) {
        if (!ask(QStringLiteral("保存数据"),
                 StaleResultsMessage(m_staleFrom)
                     + QStringLiteral("\n\n现在只保存输入数据（过期的计算结果不写入文件）吗？"),
                 true))
            return false;
        for (qsizetype i = m_staleFrom - 1; i < c.segments.size(); ++i)
            ClearSegmentResults(c.segments[i]);
    }
    try {
        DetailDataFile::Save(path, c);
    } catch (const CoreError &e) {
        MessageBoxes::showError(this, e.message());
        return false;
    }
    m_unsaved = false;
    return true;
}

void DetailCalcPanel::LoadDetailData()
{
    if (!m_segments.isEmpty()
        && !ask(QStringLiteral("询问"), QStringLiteral("载入数据会使现有的数据丢失，继续吗？"), true))
        return;
    const QString path = m_hooks.chooseOpenFile
                             ? m_hooks.chooseOpenFile()
                             : QFileDialog::getOpenFileName(this, QString(),
                                                            RecentFolders::folder(RecentFolders::Kind::DataFile),
                                                            QStringLiteral("文本文件 (*.txt);;所有文件 (*.*)"));
    if (path.trimmed().isEmpty() || !QFileInfo::exists(path))
        return;
    RecentFolders::remember(RecentFolders::Kind::DataFile, path);
    DetailDataFile::Content c;
    try {
        c = DetailDataFile::Load(path); // read completely before anything on screen changes
    } catch (const CoreError &e) {
        if (e.message() == DetailDataFile::NotADetailFileMessage())
            showMessage(QStringLiteral("错误"), e.message(), true);
        else
            MessageBoxes::showError(this, e.message());
        return;
    }
    // What stands now comes back whole when the user cancels a long load.
    const NetworkInputs before = inputs();
    SegmentList oldSegments = m_segments;
    SegmentGridTexts oldRows = m_rows;
    const QList<SegmentCheck> oldChecks = m_checks;
    const int oldStaleFrom = m_staleFrom;
    const bool oldUnsaved = m_unsaved;
    const QStringList oldSlopeNotes = m_slopeNotes;

    if (m_hooks.applySettings)
        m_hooks.applySettings(c.settings);
    m_segments = std::move(c.segments);
    m_rows = {SegmentRowTexts{}};
    m_checks.clear();
    m_staleFrom = m_segments.isEmpty() ? 0 : 1; // until the calculation below has run
    const std::unique_ptr<QProgressDialog> progress = startProgress(
        QStringLiteral("正在载入并计算 %1 个管段……").arg(m_segments.size()), int(m_segments.size()), true);
    m_progress = progress.get();
    // The rows are filled in once: by the calculation, or with the inputs alone when it
    // does not run.
    ::RenderSegmentRows(m_rows, m_segments, 1, int(m_segments.size()), inputs().texts.calcByInner);
    const int synced = m_syncCount;
    CalcNetworkNow(true);
    if (m_syncCount == synced && !(progress && progress->wasCanceled()))
        syncGrid();
    m_progress = nullptr;
    if (progress && progress->wasCanceled()) {
        progress->hide();
        if (m_hooks.applySettings)
            m_hooks.applySettings(settingsOf(before.texts));
        m_segments = std::move(oldSegments);
        m_rows = std::move(oldRows);
        m_checks = oldChecks;
        m_staleFrom = oldStaleFrom;
        m_slopeNotes = oldSlopeNotes;
        syncGrid();
        updateTotals();
        m_unsaved = oldUnsaved;
        showMessage(QStringLiteral("提示"), QStringLiteral("已取消载入，原来的数据没有改动。"), false);
        return;
    }
    m_unsaved = false;
    showMessage(QStringLiteral("提示"), QStringLiteral("计算数据载入成功！"), false);
}

bool DetailCalcPanel::EditBookHeading()
{
    QDialog dialog(dialogOwner());
    dialog.setWindowTitle(QStringLiteral("计算书表头"));
    auto *form = new QFormLayout(&dialog);
    const auto field = [&](const char *name, const QString &label, const QString &text) {
        auto *edit = new QLineEdit(text, &dialog);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(60); // characters; one line of the heading
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(20, u'汉')));
        edit->setAccessibleName(label.chopped(1));
        form->addRow(label, edit);
        return edit;
    };
    QLineEdit *organisation = field("edt_Organisation", QStringLiteral("编制单位："), m_heading.organisation);
    QLineEdit *designer = field("edt_Designer", QStringLiteral("计算人："), m_heading.designer);
    QLineEdit *checker = field("edt_Checker", QStringLiteral("复核："), m_heading.checker);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false; // Esc or 取消: the heading stays as it was
    m_heading = {organisation->text().trimmed(), designer->text().trimmed(), checker->text().trimmed()};
    return true;
}

void DetailCalcPanel::ExportCalcBook()
{
    const NetworkInputs in = inputs();
    CalcBookContent book = CalcBookContentOf(m_core, in, m_segments, m_staleFrom);
    book.heading = m_heading;
    if (const QString refusal = CalcBookRefusal(book); !refusal.isEmpty()) {
        showMessage(QStringLiteral("提示"), refusal, false);
        return;
    }
    const QString proposed = CalcBookProposedName(in.texts.province, in.texts.city);
    QString chosen;
    if (m_hooks.chooseExportFile) {
        chosen = m_hooks.chooseExportFile(proposed);
    } else {
        // ASCII parentheses: the dialog reads its patterns from them.
        QFileDialog dialog(this, QString(), RecentFolders::folder(RecentFolders::Kind::Workbook),
                           QStringLiteral("EXCEL表格文件 (*.xlsx);;所有文件 (*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave); // asks before replacing a file
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
        dialog.selectFile(RecentFolders::inFolder(RecentFolders::Kind::Workbook, proposed));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
        RecentFolders::remember(RecentFolders::Kind::Workbook, chosen);
    }
    if (chosen.trimmed().isEmpty())
        return;
    const QString target = CalcBookTargetPath(chosen);

    // An existing workbook goes to the trash, so that nothing is lost for good.
    if (QFileInfo::exists(target)) {
        const bool moved = m_hooks.moveToTrash ? m_hooks.moveToTrash(target) : QFile::moveToTrash(target);
        if (!moved || QFileInfo::exists(target)) {
            showMessage(QStringLiteral("错误"), QStringLiteral("创建文件不成功，请确定文件是否被占用！"), true);
            return;
        }
    }

    try {
        ::ExportCalcBook(book, target);
    } catch (const CoreError &e) {
        MessageBoxes::showError(this, e.message());
        return;
    }
    if (m_hooks.openDocument)
        m_hooks.openDocument(target);
    else
        ExternalOpen::openOrTell(this, QUrl::fromLocalFile(target), QStringLiteral("计算书"));
}
