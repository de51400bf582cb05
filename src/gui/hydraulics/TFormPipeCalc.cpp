#include "gui/hydraulics/TFormPipeCalc.h"
#include "ui_TFormPipeCalc.h"

#include "calc/StormCalcCore.h"
#include "gui/app/AppLook.h"
#include "gui/app/BalloonHint.h"
#include "gui/app/MessageBoxes.h"
#include "gui/hydraulics/ToolInputs.h"
#include "hydraulics/PipeTool.h"
#include "hydraulics/ToolNumbers.h"

#include <QScopeGuard>
#include <QSignalBlocker>

TFormPipeCalc::TFormPipeCalc(QWidget *owner, StormCalcCore &core)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TFormPipeCalc>())
    , m_core(core)
    , m_balloon(new BalloonHint(this))
{
    ui->setupUi(this);
    setFont(AppLook::uiFontPixels(12));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->lbl_RealFlow->setMinimumWidth(300);
    ui->btn_Diameter->setEnabled(false);
    ui->cbb_Diameter->setEnabled(false);
    for (QLineEdit *edit : {ui->edt_Flow, ui->edt_PoDu})
        ToolInputs::filterDigits(edit);

    // A label button puts the cursor into its input.
    connect(ui->btn_Flow, &QToolButton::clicked, ui->edt_Flow, [this] { ui->edt_Flow->setFocus(); });
    connect(ui->btn_PoDu, &QToolButton::clicked, ui->edt_PoDu, [this] { ui->edt_PoDu->setFocus(); });
    connect(ui->btn_Pipe, &QToolButton::clicked, ui->cbb_Pipe, [this] { ui->cbb_Pipe->setFocus(); });
    connect(ui->btn_Diameter, &QToolButton::clicked, ui->cbb_Diameter, [this] { ui->cbb_Diameter->setFocus(); });

    connect(ui->cbb_Pipe, &QComboBox::activated, this, [this] { cbb_PipeChange(); });
    connect(ui->rb_ByPoDu, &QRadioButton::clicked, this, [this] { rb_ByPoDuClick(); });
    connect(ui->rb_ByDiameter, &QRadioButton::clicked, this, [this] { rb_ByPoDuClick(); });
    connect(ui->btn_Calc, &QPushButton::clicked, this, [this] { btn_CalcClick(); });
    connect(ui->Button1, &QPushButton::clicked, this, &QDialog::close);
}

TFormPipeCalc::~TFormPipeCalc() = default;

void TFormPipeCalc::Open(QWidget *parent, StormCalcCore &core, const QString &material, const QString &slopeText,
                         double onePipeFlowLs)
{
    TFormPipeCalc tool(parent, core);
    tool.Prepare(material, slopeText, onePipeFlowLs);
    tool.exec();
}

void TFormPipeCalc::Prepare(const QString &material, const QString &slopeText, double onePipeFlowLs)
{
    {
        const QSignalBlocker block(ui->cbb_Pipe);
        ui->cbb_Pipe->clear();
        ui->cbb_Pipe->addItems(m_core.pipeCatalogue().LoadPipeMaterials());
        const int index = ui->cbb_Pipe->findText(material, Qt::MatchExactly);
        ui->cbb_Pipe->setCurrentIndex(index >= 0 ? index : (ui->cbb_Pipe->count() > 0 ? 0 : -1));
    }
    ui->edt_PoDu->setText(slopeText);
    ui->cbb_Flow->setCurrentIndex(0);
    ui->edt_Flow->setText(PipeToolFlowText(onePipeFlowLs));
    rb_ByPoDuClick();
    cbb_PipeChange();
}

void TFormPipeCalc::rb_ByPoDuClick()
{
    const bool bySlope = ui->rb_ByPoDu->isChecked();
    ui->btn_PoDu->setEnabled(bySlope);
    ui->edt_PoDu->setEnabled(bySlope);
    ui->btn_Diameter->setEnabled(!bySlope);
    ui->cbb_Diameter->setEnabled(!bySlope);
}

// The diameters of the material as every sizing reads them (its custom section first),
// none selected; then a calculation.
void TFormPipeCalc::cbb_PipeChange()
{
    {
        const QSignalBlocker block(ui->cbb_Diameter);
        ui->cbb_Diameter->clear();
        ui->cbb_Diameter->addItems(
            PipeToolDiameterItems(m_core.pipeCatalogue().ReadPipeEntry(ui->cbb_Pipe->currentText())));
        ui->cbb_Diameter->setCurrentIndex(-1);
    }
    CalcPipeTool();
}

void TFormPipeCalc::showFailure(const QString &text)
{
    MessageBoxes::show(this, QStringLiteral("出错"), text, QMessageBox::Critical);
}

void TFormPipeCalc::CalcPipeTool()
{
    if (IsCalcing)
        return;
    IsCalcing = true;
    const auto done = qScopeGuard([this] { IsCalcing = false; });
    m_balloon->hideHint();

    const std::optional<double> value = ToolInputs::read(ui->edt_Flow, QStringLiteral("[雨水流量]"), m_balloon);
    if (!value)
        return;
    const ToolFlow flow = FlowInUnit(*value, ui->cbb_Flow->currentIndex());
    const PipeCatalogueEntry entry = m_core.pipeCatalogue().ReadPipeEntry(ui->cbb_Pipe->currentText());
    const bool byInner = ui->chk_CalcByInner->isChecked();

    PipeToolResult r;
    if (ui->rb_ByPoDu->isChecked()) {
        const std::optional<double> slope = ToolInputs::read(ui->edt_PoDu, QStringLiteral("[管道坡度]"), m_balloon);
        if (!slope)
            return;
        r = PipeToolKnownSlope(entry, byInner, *slope, flow.m3s);
    } else {
        const QString item = ui->cbb_Diameter->currentIndex() >= 0 ? ui->cbb_Diameter->currentText() : QString();
        const std::optional<double> D = ExtractNumber(item);
        if (!D) {
            showFailure(QStringLiteral("管径“%1”不是数值").arg(item));
            return;
        }
        r = PipeToolKnownDiameter(entry, byInner, *D, flow.m3s);
        if (r.ok)
            ui->edt_PoDu->setText(r.slopeText);
    }
    if (!r.ok) {
        showFailure(r.errorText);
        return;
    }
    // The diameter the answer is about: the one found (none when the list does not show
    // it), or the one a slope was found for (the last one when none was chosen).
    const int found = ui->cbb_Diameter->findText(r.diameterItem, Qt::MatchExactly);
    if (ui->rb_ByPoDu->isChecked() || found >= 0)
        ui->cbb_Diameter->setCurrentIndex(found);
    ui->lbl_RealFlow->setText(r.resultText);
}
