#include "gui/design/TFormFormulaCompilation.h"

#include "base/CoreError.h"
#include "base/NumberText.h"
#include "design/RainfallMinuteRecord.h"
#include "gui/app/MessageBoxes.h"
#include "gui/app/RecentFolders.h"
#include "gui/app/ScreenFit.h"
#include "model/FormulaObject.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressDialog>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QValueAxis>

#include <cmath>

using namespace Compilation;

namespace {

QComboBox *combo(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->addItems(items);
    c->setAccessibleName(name);
    return c;
}

QString fixed(double x, int decimals) { return NumberText::FixedShown(x, decimals); }

// "12.3035(1+0.6705lgP)/(t+9.725)^0.7209" in the program's plain formula text.
QString formulaText(double A, double C, double b, double n)
{
    return QStringLiteral("%1(1+%2lgP)/(t+%3)^%4").arg(NumberText::G(A), NumberText::G(C), NumberText::G(b), NumberText::G(n));
}

const QColor periodColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
                                QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                                QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f)};

} // namespace

TFormFormulaCompilation::TFormFormulaCompilation(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormFormulaCompilation"));
    setWindowTitle(QStringLiteral("暴雨强度公式编制"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Data: kind, unit, file.
    auto *dataBox = new QGroupBox(QStringLiteral("降雨资料"), this);
    cbb_Source = combo(QStringLiteral("资料类型"), {QStringLiteral("年最大值表（年份 × 历时）"),
                                                    QStringLiteral("分钟雨量记录（时间, mm）"),
                                                    QStringLiteral("P–i–t 表（P, t, i）")}, dataBox);
    cbb_Source->setObjectName(QStringLiteral("cbb_Source"));
    cbb_Unit = combo(QStringLiteral("数值单位"), {QStringLiteral("强度 mm/min"), QStringLiteral("雨量 mm"),
                                                  QStringLiteral("强度 mm/h")}, dataBox);
    cbb_Unit->setObjectName(QStringLiteral("cbb_Unit"));
    edt_File = new QLineEdit(dataBox);
    edt_File->setObjectName(QStringLiteral("edt_File"));
    edt_File->setReadOnly(true);
    edt_File->setPlaceholderText(QStringLiteral("请打开资料文件（CSV，逗号或制表符分隔）"));
    edt_File->setAccessibleName(QStringLiteral("资料文件"));
    btn_Open = new QPushButton(QStringLiteral("打开…"), dataBox);
    btn_Open->setObjectName(QStringLiteral("btn_Open"));
    auto *dataLayout = new QGridLayout(dataBox);
    dataLayout->addWidget(new QLabel(QStringLiteral("资料类型："), dataBox), 0, 0);
    dataLayout->addWidget(cbb_Source, 0, 1);
    dataLayout->addWidget(new QLabel(QStringLiteral("数值单位："), dataBox), 0, 2);
    dataLayout->addWidget(cbb_Unit, 0, 3);
    dataLayout->addWidget(new QLabel(QStringLiteral("文件："), dataBox), 1, 0);
    dataLayout->addWidget(edt_File, 1, 1, 1, 3);
    dataLayout->addWidget(btn_Open, 1, 4);
    dataLayout->setColumnStretch(1, 1);

    // Settings of the method.
    auto *setBox = new QGroupBox(QStringLiteral("编制方法"), this);
    cbb_Distribution = combo(QStringLiteral("频率分布"), {QStringLiteral("三种分布取误差最小者"), QStringLiteral("皮尔逊Ⅲ型"),
                                                          QStringLiteral("耿贝尔"), QStringLiteral("指数")}, setBox);
    cbb_Distribution->setObjectName(QStringLiteral("cbb_Distribution"));
    cbb_Plotting = combo(QStringLiteral("经验频率"), {plottingPositionName(PlottingPosition::Weibull),
                                                      plottingPositionName(PlottingPosition::Gringorten),
                                                      plottingPositionName(PlottingPosition::Cunnane)}, setBox);
    cbb_Plotting->setObjectName(QStringLiteral("cbb_Plotting"));
    cbb_Gumbel = combo(QStringLiteral("耿贝尔参数"), {QStringLiteral("矩法"), QStringLiteral("L 矩法")}, setBox);
    cbb_Gumbel->setObjectName(QStringLiteral("cbb_Gumbel"));
    cbb_Periods = combo(QStringLiteral("参与拟合的重现期"), {QStringLiteral("2～100 年"), QStringLiteral("2～20 年")}, setBox);
    cbb_Periods->setObjectName(QStringLiteral("cbb_Periods"));
    cbb_Objective = combo(QStringLiteral("拟合目标"), {QStringLiteral("绝对误差最小"), QStringLiteral("相对误差最小")}, setBox);
    cbb_Objective->setObjectName(QStringLiteral("cbb_Objective"));
    auto *setLayout = new QGridLayout(setBox);
    setLayout->addWidget(new QLabel(QStringLiteral("频率分布："), setBox), 0, 0);
    setLayout->addWidget(cbb_Distribution, 0, 1);
    setLayout->addWidget(new QLabel(QStringLiteral("经验频率："), setBox), 0, 2);
    setLayout->addWidget(cbb_Plotting, 0, 3);
    setLayout->addWidget(new QLabel(QStringLiteral("耿贝尔参数："), setBox), 0, 4);
    setLayout->addWidget(cbb_Gumbel, 0, 5);
    setLayout->addWidget(new QLabel(QStringLiteral("参与拟合的重现期："), setBox), 1, 0);
    setLayout->addWidget(cbb_Periods, 1, 1);
    setLayout->addWidget(new QLabel(QStringLiteral("拟合目标："), setBox), 1, 2);
    setLayout->addWidget(cbb_Objective, 1, 3);

    lbl_Status = new QLabel(this);
    lbl_Status->setObjectName(QStringLiteral("lbl_Status"));
    lbl_Status->setWordWrap(true);
    lbl_Status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Results.
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    memo_Report = new QTextBrowser(tabs);
    memo_Report->setObjectName(QStringLiteral("memo_Report"));
    memo_Report->setAccessibleName(QStringLiteral("公式与误差"));
    grid_Pit = new QTableWidget(tabs);
    grid_Pit->setObjectName(QStringLiteral("grid_Pit"));
    grid_Pit->setAccessibleName(QStringLiteral("P–i–t 表"));
    grid_Pit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_Pit->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    chart_Curves = new QChartView(new QChart, tabs);
    chart_Curves->setObjectName(QStringLiteral("chart_Curves"));
    chart_Curves->setRenderHint(QPainter::Antialiasing);
    chart_Curves->setMinimumHeight(300);
    tabs->addTab(memo_Report, QStringLiteral("公式与误差"));
    tabs->addTab(grid_Pit, QStringLiteral("P–i–t 表 (mm/min)"));
    tabs->addTab(chart_Curves, QStringLiteral("公式曲线"));

    // Saving.
    auto *saveRow = new QHBoxLayout;
    edt_Province = new QLineEdit(this);
    edt_Province->setObjectName(QStringLiteral("edt_Province"));
    edt_Province->setAccessibleName(QStringLiteral("省/直辖市"));
    edt_City = new QLineEdit(this);
    edt_City->setObjectName(QStringLiteral("edt_City"));
    edt_City->setAccessibleName(QStringLiteral("市/地"));
    btn_Save = new QPushButton(QStringLiteral("保存为自定义公式"), this);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Save->setEnabled(false);
    auto *btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setAutoDefault(false);
    saveRow->addWidget(new QLabel(QStringLiteral("省/直辖市："), this));
    saveRow->addWidget(edt_Province);
    saveRow->addWidget(new QLabel(QStringLiteral("市/地："), this));
    saveRow->addWidget(edt_City);
    saveRow->addWidget(btn_Save);
    saveRow->addStretch();
    saveRow->addWidget(btnClose);

    auto *top = new QHBoxLayout;
    top->addWidget(dataBox, 1);
    top->addWidget(setBox, 1);
    // Everything but the saving row scrolls when the screen is small, so that its
    // buttons stay in reach.
    auto *content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(top);
    contentLayout->addWidget(lbl_Status);
    contentLayout->addWidget(tabs, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ScreenFit::scrolling(content), 1);
    layout->addLayout(saveRow);
    ScreenFit::fitSize(this, QSize(1100, 720));

    for (QPushButton *b : {btn_Open, btn_Save})
        b->setAutoDefault(false);
    connect(btn_Open, &QPushButton::clicked, this, &TFormFormulaCompilation::btn_OpenClick);
    connect(btn_Save, &QPushButton::clicked, this, &TFormFormulaCompilation::btn_SaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    // A new kind of data needs a file of that kind: the file read for the old kind is
    // let go (its folder stays the place to look), not read as something it is not. A
    // new unit reads the same maxima file again.
    connect(cbb_Source, &QComboBox::currentIndexChanged, this, [this] {
        cbb_Unit->setEnabled(cbb_Source->currentIndex() == 0);
        if (m_path.isEmpty() || Source(cbb_Source->currentIndex()) == m_source)
            return;
        m_maxima.reset();
        m_table.reset();
        m_result.reset();
        m_source = Source(cbb_Source->currentIndex());
        m_loaded = false;
        edt_File->clear();
        ShowNothing(QStringLiteral("数据类型已改为“%1”，请打开这一类型的文件。").arg(cbb_Source->currentText()));
    });
    connect(cbb_Unit, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loaded && m_source == Source::Maxima)
            loadFile(m_path, Source::Maxima);
    });
    for (QComboBox *c : {cbb_Distribution, cbb_Plotting, cbb_Gumbel, cbb_Periods, cbb_Objective})
        connect(c, &QComboBox::currentIndexChanged, this, &TFormFormulaCompilation::SettingsChange);
    ShowNothing(QStringLiteral("请打开年最大值表、分钟雨量记录或 P–i–t 表。"));
}

void TFormFormulaCompilation::proposePlace(const QString &province, const QString &city)
{
    if (edt_Province->text().trimmed().isEmpty())
        edt_Province->setText(province);
    if (edt_City->text().trimmed().isEmpty())
        edt_City->setText(city);
}

CompilationSettings TFormFormulaCompilation::settings() const
{
    CompilationSettings s;
    const int d = cbb_Distribution->currentIndex();
    s.bestOfThree = d <= 0;
    s.distribution = d == 1 ? Distribution::PearsonIII : d == 3 ? Distribution::Exponential : Distribution::Gumbel;
    s.frequency.plotting = PlottingPosition(std::max(0, cbb_Plotting->currentIndex()));
    s.frequency.gumbel = cbb_Gumbel->currentIndex() == 1 ? GumbelMethod::LMoments : GumbelMethod::Moments;
    s.fitPeriods = cbb_Periods->currentIndex() == 1 ? FitPeriods::UpTo20 : FitPeriods::All;
    s.objective = cbb_Objective->currentIndex() == 1 ? FitObjective::Relative : FitObjective::Absolute;
    return s;
}

void TFormFormulaCompilation::btn_OpenClick()
{
    const QString start = m_path.isEmpty() ? RecentFolders::folder(RecentFolders::Kind::Rainfall) : m_path;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("打开降雨资料"), start,
                                                      QStringLiteral("表格文本 (*.csv *.txt *.tsv);;所有文件 (*)"));
    if (!path.isEmpty()) {
        RecentFolders::remember(RecentFolders::Kind::Rainfall, path);
        loadFile(path, Source(cbb_Source->currentIndex()));
    }
}

bool TFormFormulaCompilation::loadFile(const QString &path, Source source)
{
    m_path = path;
    m_source = source;
    m_loaded = true;
    {
        const QSignalBlocker block(cbb_Source);
        cbb_Source->setCurrentIndex(int(source));
    }
    cbb_Unit->setEnabled(source == Source::Maxima);
    edt_File->setText(QDir::toNativeSeparators(path));
    m_maxima.reset();
    m_table.reset();
    m_result.reset();
    try {
        const MaximaUnit units[] = {MaximaUnit::IntensityMmPerMin, MaximaUnit::DepthMm, MaximaUnit::IntensityMmPerHour};
        switch (source) {
        case Source::Maxima:
            m_maxima = readAnnualMaximaFile(path, units[std::max(0, cbb_Unit->currentIndex())]);
            break;
        case Source::MinuteRecord:
            m_maxima = extractAnnualMaximaFile(path);
            break;
        case Source::PitTable:
            m_table = readPitTableFile(path);
            break;
        }
    } catch (const CoreError &e) {
        const QString why = QFileInfo(path).fileName() + QStringLiteral("：") + e.message();
        ShowNothing(why);
        MessageBoxes::showError(this, why);
        return false;
    }
    Compile();
    return m_result.has_value();
}

void TFormFormulaCompilation::SettingsChange()
{
    if (m_maxima || m_table)
        Compile();
}

void TFormFormulaCompilation::Compile()
{
    m_result.reset();
    try {
        if (m_table) {
            m_result = compileFromTable(*m_table, settings());
        } else {
            // Many durations and years take seconds: the work shows its progress from
            // half a second on, and 取消 stops it.
            QProgressDialog progress(QStringLiteral("正在编制暴雨强度公式……"), QStringLiteral("取消"), 0, 1, this);
            progress.setWindowTitle(windowTitle());
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(500);
            progress.setAutoReset(false);
            if (m_progressStarted)
                m_progressStarted(&progress);
            m_result = compileFromMaxima(*m_maxima, settings(), [&](int done, int total) {
                progress.setMaximum(total);
                progress.setValue(done);
                return !progress.wasCanceled();
            });
        }
    } catch (const Compilation::Cancelled &) {
        ShowNothing(QStringLiteral("编制已取消。改变上面的设置或重新打开文件，即再次编制。"));
        return;
    } catch (const CoreError &e) {
        const QString why = QFileInfo(m_path).fileName() + QStringLiteral("：") + e.message();
        ShowNothing(why);
        MessageBoxes::showError(this, why);
        return;
    }
    ShowResult();
}

void TFormFormulaCompilation::ShowNothing(const QString &why)
{
    m_result.reset();
    lbl_Status->setStyleSheet(m_path.isEmpty() ? QString() : QStringLiteral("color: #b00020;"));
    lbl_Status->setText(why);
    memo_Report->clear();
    grid_Pit->clear();
    grid_Pit->setRowCount(0);
    grid_Pit->setColumnCount(0);
    chart_Curves->chart()->removeAllSeries();
    for (QAbstractAxis *axis : chart_Curves->chart()->axes())
        chart_Curves->chart()->removeAxis(axis), delete axis;
    chart_Curves->chart()->setTitle(QString());
    btn_Save->setEnabled(false);
}

void TFormFormulaCompilation::ShowResult()
{
    const CompilationResult &r = *m_result;
    const TotalFormula &f = r.published;
    const bool pass = r.publishedReport.passesAbsolute() || r.publishedReport.passesRelative();
    QString status = QStringLiteral("i = %1 (mm/min)    平均绝对均方差 %2 mm/min，平均相对均方差 %3 %  —  %4")
                         .arg(formulaText(f.A1, f.C, f.b, f.n), fixed(r.publishedReport.averageAbsolute, 4),
                              fixed(r.publishedReport.averageRelative, 2),
                              pass ? QStringLiteral("满足精度要求") : QStringLiteral("未满足精度要求"));
    lbl_Status->setStyleSheet(pass ? QStringLiteral("color: #1b5e20;") : QStringLiteral("color: #b00020;"));
    lbl_Status->setText(status);

    // The P–i–t table: periods down, durations across.
    grid_Pit->clear();
    grid_Pit->setRowCount(int(r.pit.periods.size()));
    grid_Pit->setColumnCount(int(r.pit.durations.size()));
    QStringList head;
    for (double t : r.pit.durations)
        head.append(NumberText::G(t) + QStringLiteral(" min"));
    grid_Pit->setHorizontalHeaderLabels(head);
    QStringList rows;
    for (double P : r.pit.periods)
        rows.append(QStringLiteral("P = %1 年").arg(NumberText::G(P)));
    grid_Pit->setVerticalHeaderLabels(rows);
    for (int p = 0; p < r.pit.periods.size(); ++p)
        for (int c = 0; c < r.pit.durations.size(); ++c) {
            auto *item = new QTableWidgetItem(fixed(r.pit.intensity[p][c], 4));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_Pit->setItem(p, c, item);
        }
    memo_Report->setHtml(reportHtml());
    fillChart();
    btn_Save->setEnabled(bool(m_save));
}

QString TFormFormulaCompilation::reportHtml() const
{
    const CompilationResult &r = *m_result;
    const TotalFormula &f = r.published;
    const AccuracyReport &rep = r.publishedReport;
    auto passText = [](bool ok) {
        return ok ? QStringLiteral("<span style='color:#1b5e20'>满足</span>")
                  : QStringLiteral("<span style='color:#b00020'>不满足</span>");
    };
    QString h = QStringLiteral("<h3>总公式</h3>");
    h += QStringLiteral("<p>i = %1 (mm/min)<br>q = %2 L/(s·hm²)</p>")
             .arg(formulaText(f.A1, f.C, f.b, f.n).toHtmlEscaped(),
                  formulaText(RoundDecimals(3, 167 * f.A1), f.C, f.b, f.n).toHtmlEscaped());
    h += QStringLiteral("<table border='1' cellspacing='0' cellpadding='3'><tr><th>A1 (mm/min)</th><th>167A1</th><th>C</th><th>b (min)</th><th>n</th></tr>"
                        "<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr></table>")
             .arg(NumberText::G(f.A1), NumberText::G(RoundDecimals(3, 167 * f.A1)), NumberText::G(f.C),
                  NumberText::G(f.b), NumberText::G(f.n));
    h += QStringLiteral("<h3>误差（按上列取用参数）</h3><table border='1' cellspacing='0' cellpadding='3'>"
                        "<tr><th>P (年)</th><th>绝对均方差 (mm/min)</th><th>相对均方差 (%)</th></tr>");
    for (const PeriodAccuracy &a : rep.periods)
        h += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                 .arg(NumberText::G(a.P), fixed(a.absolute, 4), fixed(a.relative, 2));
    QStringList over;
    for (double P : rep.averagedOver)
        over.append(NumberText::G(P));
    h += QStringLiteral("<tr><td><b>平均（P = %1）</b></td><td><b>%2</b></td><td><b>%3</b></td></tr></table>")
             .arg(over.join(QStringLiteral("、")), fixed(rep.averageAbsolute, 4), fixed(rep.averageRelative, 2));
    h += QStringLiteral("<p>一般强度地方：平均绝对均方差 ≤ 0.05 mm/min —— %1<br>强度较大地方：平均相对均方差 ≤ 5 % —— %2</p>")
             .arg(passText(rep.passesAbsolute()), passText(rep.passesRelative()));

    h += QStringLiteral("<h3>单一重现期公式 i = A/(t + b)<sup>n</sup></h3><table border='1' cellspacing='0' cellpadding='3'>"
                        "<tr><th>P (年)</th><th>A</th><th>b</th><th>n</th><th>绝对均方差</th><th>相对均方差 (%)</th></tr>");
    for (int k = 0; k < r.singles.size(); ++k) {
        const SingleFormula &s = r.singles[k];
        h += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td></tr>")
                 .arg(NumberText::G(s.P), fixed(s.A, 4), fixed(s.b, 3), fixed(s.n, 4),
                      fixed(r.singleAccuracy[k].absolute, 4), fixed(r.singleAccuracy[k].relative, 2));
    }
    h += QStringLiteral("</table>");

    if (!r.durationFits.isEmpty()) {
        h += QStringLiteral("<h3>各历时的频率曲线（%1）</h3><table border='1' cellspacing='0' cellpadding='3'>"
                            "<tr><th>历时 (min)</th><th>参数 (mm/min)</th><th>与经验点的均方差</th></tr>")
                 .arg(distributionName(r.distribution));
        for (int c = 0; c < r.durationFits.size(); ++c)
            h += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                     .arg(NumberText::G(r.durations[c]), r.durationFits[c].parametersText().toHtmlEscaped(),
                          fixed(r.durationFits[c].rmsToPoints, 4));
        h += QStringLiteral("</table>");
    }
    if (r.candidates.size() > 1) {
        h += QStringLiteral("<h3>三种分布的比较</h3><ul>");
        for (const CandidateOutcome &c : r.candidates)
            h += c.compiled ? QStringLiteral("<li>%1：平均绝对均方差 %2 mm/min，平均相对均方差 %3 % %4</li>")
                                  .arg(distributionName(c.distribution), fixed(c.averageAbsolute, 4),
                                       fixed(c.averageRelative, 2),
                                       c.distribution == r.distribution ? QStringLiteral("（采用）") : QString())
                            : QStringLiteral("<li>%1：%2</li>").arg(distributionName(c.distribution), c.refusal.toHtmlEscaped());
        h += QStringLiteral("</ul>");
    }
    for (const QString &w : r.warnings)
        h += QStringLiteral("<p style='color:#b00020'>注意：%1</p>").arg(w.toHtmlEscaped());
    h += QStringLiteral("<p style='color:#555'>方法：%1。资料：%2。</p>")
             .arg(r.settingsText.toHtmlEscaped(), QFileInfo(m_path).fileName().toHtmlEscaped());
    return h;
}

void TFormFormulaCompilation::fillChart()
{
    const CompilationResult &r = *m_result;
    QChart *chart = chart_Curves->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis), delete axis;
    chart->setTitle(QStringLiteral("i = %1").arg(formulaText(r.published.A1, r.published.C, r.published.b, r.published.n)));
    auto *x = new QValueAxis;
    x->setTitleText(QStringLiteral("历时 t (min)"));
    x->setLabelFormat(QStringLiteral("%g"));
    auto *y = new QValueAxis;
    y->setTitleText(QStringLiteral("暴雨强度 i (mm/min)"));
    y->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    const PitTable shown = r.pit.restricted(0, 1e9, 0, r.fitted.durations.isEmpty() ? 1e9 : r.fitted.durations.last());
    double tMax = shown.durations.last();
    double iMax = 0;
    for (int p = 0; p < shown.periods.size(); ++p) {
        const QColor colour = periodColours[p % 8];
        auto *line = new QLineSeries;
        line->setName(QStringLiteral("P=%1年").arg(NumberText::G(shown.periods[p])));
        line->setColor(colour);
        const double t0 = shown.durations.first();
        for (int k = 0; k <= 200; ++k) {
            const double t = t0 + (tMax - t0) * k / 200.0;
            line->append(t, r.published.at(shown.periods[p], t));
        }
        auto *points = new QScatterSeries;
        points->setColor(colour);
        points->setBorderColor(colour);
        points->setMarkerSize(7);
        for (int c = 0; c < shown.durations.size(); ++c) {
            points->append(shown.durations[c], shown.intensity[p][c]);
            iMax = std::max(iMax, shown.intensity[p][c]);
        }
        chart->addSeries(line);
        chart->addSeries(points);
        for (QAbstractSeries *s : {static_cast<QAbstractSeries *>(line), static_cast<QAbstractSeries *>(points)}) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
        for (QLegendMarker *m : chart->legend()->markers(points))
            m->setVisible(false);
        iMax = std::max(iMax, r.published.at(shown.periods[p], t0));
    }
    x->setRange(0, tMax);
    y->setRange(0, iMax * 1.05);
    y->applyNiceNumbers();
    chart->legend()->setAlignment(Qt::AlignRight);
}

CustomFormulaWriter::FormulaFields TFormFormulaCompilation::draft() const
{
    CustomFormulaWriter::FormulaFields d;
    d.province = edt_Province->text().trimmed();
    d.city = edt_City->text().trimmed();
    d.type = FormulaBits::SymbolI | FormulaBits::UnitMmMin | FormulaBits::NumeratorAC | FormulaBits::LogBase10;
    if (m_result) {
        const TotalFormula &f = m_result->published;
        d.a1 = NumberText::G(f.A1);
        d.c = NumberText::G(f.C);
        d.b = NumberText::G(f.b);
        d.n = NumberText::G(f.n);
    }
    return d;
}

void TFormFormulaCompilation::btn_SaveClick()
{
    if (!m_result || !m_save)
        return;
    const CustomFormulaWriter::FormulaFields d = draft();
    if (d.province.isEmpty() || d.city.isEmpty()) {
        (d.province.isEmpty() ? edt_Province : edt_City)->setFocus();
        MessageBoxes::showError(this, QStringLiteral("请填写要保存到的%1").arg(d.province.isEmpty() ? QStringLiteral("省/直辖市")
                                                                                               : QStringLiteral("市/地")));
        return;
    }
    try {
        const QString id = m_save(d);
        MessageBoxes::show(this, QStringLiteral("提示"),
                           QStringLiteral("已保存为 %1-%2 的自定义公式（编号 %3，编制 %4）：\ni = %5 (mm/min)")
                               .arg(d.province, d.city, id, QDate::currentDate().toString(Qt::ISODate),
                                    formulaText(m_result->published.A1, m_result->published.C, m_result->published.b,
                                                m_result->published.n)),
                           QMessageBox::Information);
    } catch (const CoreError &e) {
        MessageBoxes::showError(this, e.message());
    }
}
