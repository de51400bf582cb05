#include "calc/SelectionRoutes.h"

#include "base/CoreError.h"
#include "base/NumberText.h"
#include "calc/CalcDriver.h"
#include "calc/StormCalcCore.h"
#include "data/FormulaDatabase.h"

#include <cmath>
#include <limits>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Table periods are whole numbers; a P or t beyond the int range finds no row.
int truncated(double x)
{
    const double v = std::trunc(x);
    if (v < double(std::numeric_limits<int>::min()) || v > double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::min();
    return int(v);
}

} // namespace

// ---- The routes of one calculation --------------------------------------------------


bool CalcRun::SelectFormulaByConditions()
{
    m_state.setCurrentFormulaIndex(-1);
    const TAllData &d = m_state.allData();
    for (int i = 0; i < m_state.formulaList().size(); ++i) {
        if (m_state.prepared(i).condition.holds(d.A_重现期, d.A_降雨历时)) {
            m_out.area.selectedItem = i;
            m_state.setCurrentFormulaIndex(i);
            EvaluateIntervalVariables();
            return true;
        }
    }
    return false;
}

void CalcRun::RunAutoSelection()
{
    if (SelectFormulaByConditions()) {
        ComposeFormula();
        CalcIntensity();
    } else {
        m_out.book += QStringLiteral("[按P-t自动选择]，没有找到合适的公式") + CRLF;
    }
}

void CalcRun::RunConditionSelection()
{
    if (SelectFormulaByConditions()) {
        ComposeFormula();
        CalcIntensity();
    } else {
        const QString none = QStringLiteral("没有对应的公式");
        showPlaceholder(none, none);
        m_out.book.clear();
    }
}

void CalcRun::RunTableLookup(const AutoCityRow &row)
{
    const TAllData &d = m_state.allData();
    const std::optional<SubstormRow> stored =
        m_state.database().substorm(row.autocityid, truncated(d.A_重现期), truncated(d.A_降雨历时));
    m_out.book += QStringLiteral("依据重现期P=%1年，降雨历时t=%2分钟进行数据库查询……")
                      .arg(NumberText::G(d.A_重现期), NumberText::G(d.A_降雨历时))
                  + CRLF;
    if (!stored) {
        m_out.book += QStringLiteral("没有在数据库中查询到%1-%2对应暴雨强度,按公式计算").arg(d.Province, d.City) + CRLF;
        if (!SelectFormulaByConditions())
            throw CoreError(QStringLiteral("没有适用于重现期P=%1年、降雨历时t=%2分钟的公式")
                                .arg(NumberText::G(d.A_重现期), NumberText::G(d.A_降雨历时)));
        ComposeFormula();
        CalcIntensity();
        return;
    }

    if (!stored->stormValid)
        throw CoreError(QStringLiteral("数据库中%1-%2重现期P=%3年、降雨历时t=%4分钟的暴雨强度“%5”不是正数")
                            .arg(d.Province, d.City)
                            .arg(stored->repeatyear)
                            .arg(stored->stormtime)
                            .arg(stored->stormText));
    double q = stored->storm;
    if ((stored->type & FormulaBits::UnitMask) == FormulaBits::UnitMask)
        q = q / 0.006 / 60;
    else if (stored->type & FormulaBits::UnitMmMin)
        q = q / 0.006;
    m_out.book += QStringLiteral("在数据库中查询到%1-%2暴雨强度：%3 (L/s.ha)").arg(d.Province, d.City, NumberText::G(q))
                  + CRLF;
    // The formula of the picker's first item; a city without formulas has none.
    m_state.setCurrentFormulaIndex(-1);
    if (!m_state.formulaList().isEmpty()) {
        m_state.setCurrentFormulaIndex(0);
        const TFormulaObject &first = m_state.formulaList().first();
        if (!first.A_source.trimmed().isEmpty())
            m_out.book += QStringLiteral("数据出处：") + first.A_source + CRLF;
        if (!first.A_Area.trimmed().isEmpty())
            m_out.book += QStringLiteral("适用地区：") + first.A_Area + CRLF;
    }
    StoreLookupIntensity(q);
    if (m_request.writeLookupFlowBlock)
        m_request.writeLookupFlowBlock(q, m_out.book);
    showPlaceholder(QStringLiteral("直接查表"), QStringLiteral("q = ") + NumberText::G(q) + QStringLiteral(" (L/s.ha)"));
}

void CalcRun::RunInterpolation()
{
    if (!SelectFormulaByConditions()) {
        const double P = m_state.allData().A_重现期;
        m_out.book += QStringLiteral("公式重现期没有符合要求的，用插值法确定公式") + CRLF;
        showPlaceholder(QStringLiteral("插值法公式 P=") + NumberText::G(P), QString());

        const FormulaList &list = m_state.formulaList();
        const auto n = list.size();
        if (n < 2)
            throw CoreError(QStringLiteral("插值法需要至少两个单一重现期的公式，该城市只有%1个").arg(n));
        const auto period = [&list](qsizetype k) { return ConditionPeriod(list.at(k).A_condition); };
        const auto interpolate = [&](qsizetype lower, qsizetype upper) {
            InterpolateFormula(list.at(lower), list.at(upper), P, m_state.workingFormula());
            m_state.setCurrentFormulaIndex(StormCalcCore::WorkingFormulaIndex);
        };
        bool enclosed = false;
        for (qsizetype k = 0; k + 1 < n && !enclosed; ++k) {
            if (period(k) < P && P < period(k + 1)) {
                interpolate(k, k + 1);
                enclosed = true;
            }
        }
        if (!enclosed) {
            // Beyond the ends the outermost pair is extrapolated.
            if (P < period(0))
                interpolate(0, 1);
            if (P > period(n - 1))
                interpolate(n - 2, n - 1);
        }
        if (m_state.currentFormulaIndex() != StormCalcCore::WorkingFormulaIndex)
            throw CoreError(QStringLiteral("没有适用于重现期P=%1年的公式，也找不到可插值的两个公式")
                                .arg(NumberText::G(P)));
    }
    ComposeFormula();
    CalcIntensity();
}
