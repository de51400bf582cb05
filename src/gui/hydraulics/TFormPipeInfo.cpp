#include "gui/hydraulics/TFormPipeInfo.h"
#include "ui_TFormPipeInfo.h"

#include "base/CoreError.h"
#include "calc/StormCalcCore.h"
#include "data/CustomPipesFile.h"
#include "gui/app/AppLook.h"
#include "gui/app/MessageBoxes.h"
#include "gui/hydraulics/ToolInputs.h"
#include "hydraulics/PipeCatalogue.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace {
constexpr const char *kObjectName = "FormPipeInfo";
constexpr int kColumnWidth = 104;
constexpr int kRowHeight = 19;
}

TFormPipeInfo::TFormPipeInfo(QWidget *owner, StormCalcCore &core)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TFormPipeInfo>())
    , m_core(core)
{
    ui->setupUi(this);
    setObjectName(QLatin1String(kObjectName));
    StringGrid1 = ui->StringGrid1;
    setFont(AppLook::uiFontPixels(12));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->cbb_Pipe->setInsertPolicy(QComboBox::NoInsert);
    ui->cbb_Pipe->setMinimumWidth(200);
    ToolInputs::filterDigits(ui->edt_HW);

    connect(ui->cbb_Pipe, &QComboBox::activated, this, [this] { cbb_PipeChange(); });
    for (QPushButton *button : {ui->Button2, ui->Button3, ui->Button5, ui->Button4, ui->Button6, ui->Button1})
        connect(button, &QPushButton::clicked, this,
                [this, button] { Button1Click(button->property("Tag").toInt()); });
    connect(ui->btn_Pipe, &QToolButton::clicked, ui->cbb_Pipe, [this] { ui->cbb_Pipe->setFocus(); });
    connect(ui->btn_Pre, &QToolButton::clicked, ui->edt_Pre, [this] { ui->edt_Pre->setFocus(); });
    connect(ui->btn_PipeType, &QToolButton::clicked, ui->cbb_PipeType, [this] { ui->cbb_PipeType->setFocus(); });
    connect(ui->SpeedButton1, &QToolButton::clicked, ui->edt_HW, [this] { ui->edt_HW->setFocus(); });
    FormCreate();
}

TFormPipeInfo::~TFormPipeInfo() = default;

void TFormPipeInfo::FormCreate()
{
    StringGrid1->setColumnCount(2);
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("管径"), QStringLiteral("计算内径(mm)")});
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(kRowHeight + 6);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    StringGrid1->setMinimumSize(2 * kColumnWidth + 48, 260);
}

TFormPipeInfo *TFormPipeInfo::Of(QWidget *mainWindow)
{
    return mainWindow->findChild<TFormPipeInfo *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
}

bool TFormPipeInfo::Open(QWidget *mainWindow, StormCalcCore &core, const QString &material)
{
    TFormPipeInfo *editor = Of(mainWindow);
    if (!editor) {
        editor = new TFormPipeInfo(mainWindow, core);
        editor->Prepare(material);
    }
    editor->m_saved = false;
    editor->exec();
    return editor->m_saved;
}

void TFormPipeInfo::Prepare(const QString &material)
{
    {
        const QSignalBlocker block(ui->cbb_Pipe);
        ui->cbb_Pipe->clear();
        ui->cbb_Pipe->addItems(m_core.pipeCatalogue().LoadPipeMaterials());
        const int index = ui->cbb_Pipe->findText(material, Qt::MatchExactly);
        ui->cbb_Pipe->setCurrentIndex(index >= 0 ? index : (ui->cbb_Pipe->count() > 0 ? 0 : -1));
    }
    cbb_PipeChange();
}

void TFormPipeInfo::setRow(int row, const QString &diameter, const QString &inner)
{
    StringGrid1->setItem(row, 0, new QTableWidgetItem(diameter));
    StringGrid1->setItem(row, 1, new QTableWidgetItem(inner));
    for (int c = 0; c < 2; ++c)
        StringGrid1->item(row, c)->setTextAlignment(Qt::AlignCenter);
}

void TFormPipeInfo::cbb_PipeChange()
{
    // A typed name that matches no item loads nothing.
    const int index = ui->cbb_Pipe->findText(ui->cbb_Pipe->currentText(), Qt::MatchExactly);
    const QString name = index >= 0 ? ui->cbb_Pipe->itemText(index) : QString();
    PipeSectionTexts t;
    try {
        t = LoadPipeSectionTexts(m_core.database(), CustomPipesPath(m_core.programFolder()), name);
    } catch (const CoreError &e) {
        MessageBoxes::showError(this, e.message());
        return;
    }
    ui->edt_Pre->setText(t.prefix);
    ui->edt_HW->setText(t.roughness);
    const int type = ui->cbb_PipeType->findText(t.pipeType, Qt::MatchExactly);
    ui->cbb_PipeType->setCurrentIndex(type >= 0 ? type : 0);
    // A hand-edited file may hold fewer calculation diameters: their cells stay empty.
    StringGrid1->clearContents();
    StringGrid1->setRowCount(int(t.diameters.size()));
    for (int i = 0; i < t.diameters.size(); ++i)
        setRow(i, t.diameters[i], t.innerDiameters.value(i));
}

void TFormPipeInfo::swapRows(int a, int b)
{
    for (int c = 0; c < 2; ++c) {
        QTableWidgetItem *upper = StringGrid1->takeItem(a, c);
        QTableWidgetItem *lower = StringGrid1->takeItem(b, c);
        StringGrid1->setItem(a, c, lower);
        StringGrid1->setItem(b, c, upper);
    }
    StringGrid1->setCurrentCell(b, StringGrid1->currentColumn() >= 0 ? StringGrid1->currentColumn() : 0);
}

void TFormPipeInfo::Button1Click(int tag)
{
    // A cell being typed into counts with what it shows.
    if (QWidget *focus = focusWidget(); focus && StringGrid1->isAncestorOf(focus))
        StringGrid1->setFocus();
    const int row = StringGrid1->currentRow();
    switch (tag) {
    case 1: { // 增加
        const int added = StringGrid1->rowCount();
        StringGrid1->insertRow(added);
        setRow(added, QString(), QString());
        StringGrid1->setCurrentCell(added, 0);
        StringGrid1->setFocus();
        break;
    }
    case 2: { // 删除
        if (row < 0)
            break;
        const auto cell = [this, row](int c) {
            return StringGrid1->item(row, c) ? StringGrid1->item(row, c)->text() : QString();
        };
        const QString question = QStringLiteral("确定删除[直径-%1 计算内径-%2]吗？").arg(cell(0), cell(1));
        if (QMessageBox::question(this, QStringLiteral("确认"), question, QMessageBox::Ok | QMessageBox::Cancel,
                                  QMessageBox::Cancel)
            == QMessageBox::Ok)
            StringGrid1->removeRow(row);
        break;
    }
    case 3: // 上移: the first row stays
        if (row >= 1)
            swapRows(row, row - 1);
        break;
    case 4: // 下移: the last row stays
        if (row >= 0 && row + 1 < StringGrid1->rowCount())
            swapRows(row, row + 1);
        break;
    case 5:
        save();
        break;
    case 6:
        close();
        break;
    default:
        break;
    }
}

void TFormPipeInfo::save()
{
    const QString name = ui->cbb_Pipe->currentText().trimmed();
    if (IsDitch(name)) {
        MessageBoxes::showError(this, QStringLiteral("“%1”是明沟或暗沟的名称，不能作为管道材质保存").arg(name));
        return;
    }
    PipeSectionTexts t;
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        const auto cell = [this, r](int c) { return StringGrid1->item(r, c) ? StringGrid1->item(r, c)->text() : QString(); };
        t.diameters << cell(0);
        t.innerDiameters << cell(1);
    }
    t.prefix = ui->edt_Pre->text();
    t.roughness = ui->edt_HW->text();
    t.pipeType = ui->cbb_PipeType->currentText();
    try {
        SaveCustomPipeSection(CustomPipesPath(m_core.programFolder()), name, t);
    } catch (const CoreError &e) {
        MessageBoxes::showError(this, e.message());
        return;
    }
    // The session reads the saved section at its next sizing, however close in time
    // the file's change is to the last one.
    m_core.setProgramFolder(m_core.programFolder());
    m_saved = true;
    MessageBoxes::show(this, QStringLiteral("确认"), QStringLiteral("保存成功"), QMessageBox::Information);
}
