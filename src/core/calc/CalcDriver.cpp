#include "calc/CalcDriver.h"

#include "base/CoreError.h"
#include "base/NumberText.h"
#include "calc/StormCalcCore.h"

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define PLUVIX_HAVE_CXXABI 1
#endif

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The class name of an exception for the sweep's error lines: demangled where the
// compiler's ABI library offers it, else as the compiler names the type.
QString className(const std::exception &e)
{
#ifndef PLUVIX_HAVE_CXXABI
    return QString::fromLatin1(typeid(e).name());
#else
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && name ? QString::fromLatin1(name.get()) : QString::fromLatin1(typeid(e).name());
#endif
}

} // namespace

QString CaptionLabel(const QString &caption)
{
    return u'[' + caption.chopped(caption.isEmpty() ? 0 : 1) + u']';
}

std::optional<CalcInputError> ReadCalcInputs(TAllData &d, const CalcInputTexts &in)
{
    d.A_管道数量 = 1;
    d.A_流量校正系数 = 1;

    const QString repeatYearLabel = QStringLiteral("[重现期P]");
    std::optional<CalcInputError> failure;
    // One input: stored as soon as it reads as a number, then checked.
    const auto read = [&](const QString &text, double &field, CalcInputField which, const QString &label) {
        double value = 0;
        bool ok = NumberText::TryParse(text, &value);
        if (ok) {
            field = value;
            ok = value != 0;
        }
        if (ok && label == repeatYearLabel) {
            // lg P and ln P must exist; 成都 and 广汉 also need lg P ≥ 0.
            ok = value > 0;
            if (ok && (in.city == u"成都" || in.city == u"广汉"))
                ok = value >= 1;
        }
        if (!ok)
            failure = CalcInputError{which, label};
        return ok;
    };

    const int mode = in.mode;
    if (!read(in.stormTime, d.A_地面集水时间t1, CalcInputField::StormTime, CaptionLabel(in.stormTimeCaption)))
        return failure;
    if (mode != 4
        && !read(in.hengGuanPoDu, d.A_横管坡度, CalcInputField::HengGuanPoDu, CaptionLabel(in.hengGuanPoDuCaption)))
        return failure;
    if (mode >= 1 && mode <= 3) {
        if (!read(in.repeatYear, d.A_重现期, CalcInputField::RepeatYear, repeatYearLabel)
            || !read(in.flowArea, d.A_汇水面积, CalcInputField::FlowArea, QStringLiteral("[汇水面积F]"))
            || !read(in.stormTime, d.A_降雨历时, CalcInputField::StormTime, CaptionLabel(in.stormTimeCaption))
            || !read(in.runoffCoefficient, d.A_综合径流系数, CalcInputField::RunoffCoefficient,
                     QStringLiteral("[综合径流系数ψ]"))
            || !read(in.pipeNum, d.A_管道数量, CalcInputField::PipeNum, QStringLiteral("[管道数量]")))
            return failure;
        if (mode == 2
            && !read(in.xuanDiaoGuanPoDu, d.A_悬吊管坡度, CalcInputField::XuanDiaoGuanPoDu,
                     QStringLiteral("[悬吊管坡度]")))
            return failure;
        if (mode <= 2 && !read(in.flowK, d.A_流量校正系数, CalcInputField::FlowK, QStringLiteral("[流量校正系数k]")))
            return failure;
        d.A_管道材质 = in.material;
        const bool open = in.material.contains(QStringLiteral("明沟"));
        if (open || in.material.contains(QStringLiteral("暗沟"))) {
            const QString kind = open ? QStringLiteral("明沟") : QStringLiteral("暗沟");
            if (!read(in.gouKuan, d.A_明沟宽_m, CalcInputField::GouKuan, u'[' + kind + QStringLiteral("宽度]"))
                || !read(in.gouCuCaoXiShu, d.A_明沟粗糙系数, CalcInputField::GouCuCaoXiShu,
                         u'[' + kind + QStringLiteral("粗糙系数]"))
                || !read(in.bianPoXiShu, d.A_明沟边坡系数, CalcInputField::BianPoXiShu, QStringLiteral("[边坡系数]")))
                return failure;
            if (in.material.contains(QStringLiteral("矩形")))
                d.A_明沟边坡系数 = 0;
            d.A_明沟水深_m = 0;
        }
    }
    d.A_按内径计算 = in.calcByInner;
    d.Province = in.province;
    d.City = in.city;
    return std::nullopt;
}

CalcOutcome RunCalculation(StormCalcCore &state, const CalcRequest &request)
{
    CalcOutcome out;
    const TAllData &d = state.AllData;
    if (d.Province == u"甘肃" && d.City == u"平凉" && (d.A_重现期 == 1 || d.A_重现期 == 4)) {
        out.error = QStringLiteral("甘肃-平凉的重现期不能为1年或4年");
        out.errorClass = QStringLiteral("CoreError");
        return out;
    }
    out.book = QStringLiteral("计算过程：") + CRLF;
    try {
        CalcRun(state, request, out).run();
    } catch (const CoreError &e) {
        out.error = e.message();
        out.errorClass = QStringLiteral("CoreError");
    } catch (const std::exception &e) {
        out.error = QString::fromLocal8Bit(e.what());
        out.errorClass = className(e);
    }
    if (out.error)
        out.bookShown = true; // the book as far as it got, in every mode
    if (out.computed) {
        out.q_LSha = d.A_暴雨强度_LSha;
        out.q_MmMin = d.A_暴雨强度_MmMin;
        out.q_MmH = d.A_暴雨强度_MmH;
    }
    return out;
}

CalcRun::CalcRun(StormCalcCore &state, const CalcRequest &request, CalcOutcome &out)
    : m_state(state), m_request(request), m_out(out)
{
}

void CalcRun::run()
{
    const TAllData &d = m_state.AllData;
    const std::optional<AutoCityRow> row = m_state.db.autoCity(d.City, d.Province);
    if (!row || m_request.mainFormulaFirst) {
        const int index = m_request.selectedFormula;
        if (index < 0 || index >= m_state.formulaList.size())
            return; // no formula selected: nothing to compute, the book stays cleared
        m_state.CurrentFormula = index;
        EvaluateIntervalVariables();
        ComposeFormula();
        CalcIntensity();
    } else {
        switch (row->calc_type) {
        case 1:
            RunInterpolation();
            break;
        case 2:
        case 4:
        case 6:
            RunConditionSelection();
            break;
        case 3:
            RunTableLookup(*row);
            break;
        case 5:
            RunAutoSelection();
            break;
        default: // 0 and unknown kinds: nothing is computed
            break;
        }
    }
    m_out.bookShown = m_request.mode != 4;
}

TFormulaObject &CalcRun::current()
{
    TFormulaObject *f = m_state.currentFormula();
    if (!f)
        throw CoreError(QStringLiteral("没有选定暴雨强度公式"));
    return *f;
}

void CalcRun::EvaluateIntervalVariables()
{
    TFormulaObject *f = m_state.currentFormula();
    if (!f || !HasIntervalVariables(*f))
        return;
    const TFormulaObject source = *f;
    m_state.CurrentFormula = StormCalcCore::WorkingFormulaIndex;
    ::EvaluateIntervalVariables(source, m_state.WorkingFormula, m_state.AllData.A_重现期,
                                m_state.AllData.A_降雨历时, m_out.book);
}

void CalcRun::ComposeFormula()
{
    m_out.area.texts = ::ComposeFormula(current());
}

void CalcRun::CalcIntensity()
{
    TFormulaObject &f = current();
    TAllData &d = m_state.AllData;
    const double q = EvaluateIntensity(f, d.A_重现期, d.A_降雨历时);
    StoreIntensity(d, q, f.Formula_Type);
    StoreTotalFlow(d);
    m_out.computed = true;
    if (m_request.mode == 4)
        return;
    d.A_雨水流量_ls = d.A_总雨水流量_ls / d.A_管道数量;
    d.A_雨水流量_m3s = 0;
    d.A_雨水流量_m3h = 0;
    ConvertFlowUnits(d.A_雨水流量_ls, d.A_雨水流量_m3s, d.A_雨水流量_m3h);
    m_out.book += FormulaBlock(f);
    if (m_request.sizeRoofAndEstimate)
        m_request.sizeRoofAndEstimate(m_out.book);
}

void CalcRun::StoreLookupIntensity(double q)
{
    TAllData &d = m_state.AllData;
    d.A_暴雨强度_LSha = q;
    d.A_暴雨强度_MmMin = 0;
    d.A_暴雨强度_MmH = 0;
    ConvertIntensityUnits(d.A_暴雨强度_LSha, d.A_暴雨强度_MmMin, d.A_暴雨强度_MmH);
    StoreTotalFlow(d);
    m_out.computed = true;
}

void CalcRun::showPlaceholder(const QString &itemText, const QString &caption)
{
    m_out.area.placeholderText = itemText;
    m_out.area.selectedItem = int(m_state.formulaList.size());
    if (!caption.isNull()) {
        m_out.area.labelsVisible = false;
        m_out.area.panelCaption = caption;
    }
}
