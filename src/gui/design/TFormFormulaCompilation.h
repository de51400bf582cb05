#pragma once
// The window 工具 → 暴雨强度公式编制: loads annual maxima, a minute rainfall record or a
// P–i–t table, compiles the formula with the chosen settings (again at every change of
// a setting), and shows the P–i–t table, the parameters with the accuracy report and
// its pass or fail, and the curves of the formula over the table's points. 保存为自定义
// 公式 hands the rounded formula (i in mm/min) to the save handler the main window sets.
#include "data/CustomFormulaWriter.h"
#include "design/FormulaCompilation.h"

#include <QDialog>

#include <functional>
#include <optional>

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextBrowser;

class TFormFormulaCompilation : public QDialog {
    Q_OBJECT
public:
    enum class Source { Maxima, MinuteRecord, PitTable };

    explicit TFormFormulaCompilation(QWidget *parent = nullptr);

    // Saves the formula line and returns its id; throws CoreError when it cannot.
    using SaveHandler = std::function<QString(const CustomFormulaWriter::FormulaFields &)>;
    void setSaveHandler(SaveHandler handler) { m_save = std::move(handler); }
    // The place the save proposes (the main window's current place).
    void proposePlace(const QString &province, const QString &city);

    // Reads the file as the chosen kind and compiles; false (with the error shown) when
    // it cannot, and then nothing of the previous result is kept.
    bool loadFile(const QString &path, Source source);
    const Compilation::CompilationResult *result() const { return m_result ? &*m_result : nullptr; }
    // The formula line 保存为自定义公式 writes (id empty).
    CustomFormulaWriter::FormulaFields draft() const;
    // The progress dialog of a compilation from maxima as it starts (tests set its delay
    // and press its 取消).
    void setProgressStarted(std::function<void(QProgressDialog *)> started) { m_progressStarted = std::move(started); }

private:
    void btn_OpenClick();
    void btn_SaveClick();
    void SettingsChange();
    void Compile();
    void ShowResult();
    void ShowNothing(const QString &why);
    Compilation::CompilationSettings settings() const;
    QString reportHtml() const;
    void fillChart();

    QComboBox *cbb_Source;
    QComboBox *cbb_Unit;
    QLineEdit *edt_File;
    QPushButton *btn_Open;
    QComboBox *cbb_Distribution;
    QComboBox *cbb_Plotting;
    QComboBox *cbb_Gumbel;
    QComboBox *cbb_Periods;
    QComboBox *cbb_Objective;
    QLabel *lbl_Status;
    QTabWidget *tabs;
    QTableWidget *grid_Pit;
    QTextBrowser *memo_Report;
    QChartView *chart_Curves;
    QLineEdit *edt_Province;
    QLineEdit *edt_City;
    QPushButton *btn_Save;

    QString m_path;
    Source m_source = Source::Maxima;
    bool m_loaded = false; // m_path was read as m_source (a new kind of data lets it go)
    std::optional<Compilation::AnnualMaxima> m_maxima;
    std::optional<Compilation::PitTable> m_table;
    std::optional<Compilation::CompilationResult> m_result;
    SaveHandler m_save;
    std::function<void(QProgressDialog *)> m_progressStarted;
};
