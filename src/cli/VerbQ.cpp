// q: the storm intensity of one place, P and t as mode 1 computes it, and the
// calculation book up to its formula block.
#include "Verbs.h"

#include "app/NumberText.h"
#include "formulas/CalcDriver.h"
#include "formulas/CityFormulaList.h"

namespace {

const QString QUsage = QStringLiteral("q PROVINCE CITY P T [--formula N] [--main-formula]");

int badArgument(const QString &why)
{
    Cli::err() << why << Qt::endl;
    return Cli::usage(QUsage);
}

QString unixLines(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

int runQ(StormCalcCore &core, const QStringList &args)
{
    QStringList positional;
    int formulaItem = 0; // 1-based picker item; 0: the item the picker selects
    bool mainFormula = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == u"--main-formula") {
            mainFormula = true;
        } else if (a == u"--formula") {
            bool ok = false;
            formulaItem = i + 1 < args.size() ? args.at(++i).toInt(&ok) : 0;
            if (!ok || formulaItem < 1)
                return badArgument(QStringLiteral("--formula 需要公式的序号 (1, 2, …)"));
        } else if (a.startsWith(QStringLiteral("--"))) {
            return badArgument(QStringLiteral("未知的选项：%1").arg(a));
        } else {
            positional << a;
        }
    }
    if (positional.size() != 4)
        return Cli::usage(QUsage);
    const QString &province = positional.at(0);
    const QString &city = positional.at(1);

    if (!Cli::selectPlace(core, province, city))
        return 1;
    CityFormulaView view = LoadCityFormulas(core, province, city, mainFormula);
    if (view.uncheckMainOption) {
        // As the window does: the option is switched off, the list built again, and the
        // warning shown.
        Cli::err() << view.warning << Qt::endl;
        mainFormula = false;
        view = LoadCityFormulas(core, province, city, false);
    }
    if (!view.message.isEmpty())
        return Cli::fail(view.message);

    int selectedItem = view.selectedIndex;
    if (formulaItem > 0) {
        if (!view.pickerEnabled)
            return badArgument(QStringLiteral("%1-%2 按P-t自动选择公式，--formula 只能与 --main-formula 一起使用")
                                   .arg(province, city));
        if (formulaItem > view.items.size())
            return badArgument(QStringLiteral("%1-%2 只有%3个公式").arg(province, city).arg(view.items.size()));
        selectedItem = formulaItem - 1;
    }

    CalcInputTexts in;
    in.mode = 1;
    in.repeatYear = positional.at(2);
    in.stormTime = positional.at(3);
    in.flowArea = QStringLiteral("500");
    in.runoffCoefficient = QStringLiteral("1.00");
    in.hengGuanPoDu = QStringLiteral("10.0");
    in.pipeNum = QStringLiteral("1");
    in.flowK = QStringLiteral("1.0");
    in.province = core.CurrentProvince;
    in.city = core.CurrentCity;
    if (const auto error = ReadCalcInputs(core.AllData, in))
        return Cli::fail(error->label + QStringLiteral("数值有误，请检查！"));

    CalcRequest request;
    request.mode = 1;
    request.selectedFormula = selectedItem >= 0 && selectedItem < view.items.size()
                                  ? view.items.at(selectedItem).formulaIndex
                                  : -1;
    request.mainFormulaFirst = mainFormula;
    const CalcOutcome outcome = RunCalculation(core, request);
    if (outcome.error)
        return Cli::fail(*outcome.error);
    if (!outcome.computed) {
        // Nothing to compute: say why, as the formula area or the book says it.
        QString why = outcome.area.panelCaption;
        if (why.isEmpty()) {
            const QStringList lines = unixLines(outcome.book).split(u'\n', Qt::SkipEmptyParts);
            if (lines.size() > 1)
                why = lines.last();
        }
        if (why.isEmpty())
            why = view.items.isEmpty() ? QStringLiteral("%1-%2 没有暴雨强度公式").arg(province, city)
                                       : QStringLiteral("%1-%2 没有计算暴雨强度").arg(province, city);
        return Cli::fail(why);
    }
    Cli::out() << NumberText::G(outcome.q_LSha) << '\t' << NumberText::G(outcome.q_MmMin) << '\t'
               << NumberText::G(outcome.q_MmH) << '\n';
    Cli::out() << unixLines(outcome.book);
    return 0;
}
