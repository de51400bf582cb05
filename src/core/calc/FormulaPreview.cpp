#include "calc/FormulaPreview.h"

#include "calc/CalcDriver.h"
#include "calc/StormCalcCore.h"

FormulaPreview PreviewFormula(const TFormulaObject &formula, const QString &province, const QString &city)
{
    FormulaPreview preview;
    const int unitBits = formula.Formula_Type & FormulaBits::UnitMask;
    preview.unit = unitBits == FormulaBits::UnitMask    ? QStringLiteral("mm/h")
                   : unitBits == FormulaBits::UnitMmMin ? QStringLiteral("mm/min")
                                                        : QStringLiteral("L/(s·ha)");

    // Brackets that do not pair are named before the evaluator reads the composed text,
    // whose message would speak of operators the user never typed.
    const std::pair<const char *, const QString *> parameters[] = {
        {"a1", &formula.a1}, {"c", &formula.c}, {"a1c", &formula.a1c}, {"b", &formula.b}, {"n", &formula.n}};
    for (const auto &[name, text] : parameters) {
        int depth = 0;
        for (const QChar ch : *text) {
            depth += ch == u'(' ? 1 : ch == u')' ? -1 : 0;
            if (depth < 0)
                break;
        }
        if (depth != 0) {
            preview.error = QStringLiteral("公式参数 %1“%2”的括号不配对：%3")
                                .arg(QLatin1String(name), *text,
                                     depth > 0 ? QStringLiteral("缺少右括号“)”") : QStringLiteral("多了右括号“)”"));
            return preview;
        }
    }

    // A session of its own holding just this formula, with no database: the formula is
    // the one the user chose, as for a place without automatic selection.
    StormCalcCore session;
    TFormulaObject f = formula;
    session.setFormulaList({f});
    preview.displayText = session.formulaList().first().A_显示公式;

    CalcRequest request;
    request.mode = 4; // q and flows only; no calculation book
    request.selectedFormula = 0;
    for (const double P : {2.0, 5.0, 10.0}) {
        for (const double t : {10.0, 60.0}) {
            TAllData &d = session.allData();
            d = TAllData();
            d.Province = province.trimmed();
            d.City = city.trimmed();
            d.A_重现期 = P;
            d.A_降雨历时 = t;
            const CalcOutcome out = RunCalculation(session, request);
            if (out.error || !out.computed) {
                preview.values.clear();
                preview.error = out.error.value_or(QStringLiteral("公式无法计算"));
                return preview;
            }
            const double own = unitBits == FormulaBits::UnitMask    ? out.q_MmH
                               : unitBits == FormulaBits::UnitMmMin ? out.q_MmMin
                                                                    : out.q_LSha;
            preview.values.append({P, t, own, out.q_LSha});
        }
    }
    return preview;
}
