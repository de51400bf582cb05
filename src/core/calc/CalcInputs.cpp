#include "calc/CalcInputs.h"

#include "base/NumberText.h"
#include "calc/CalcModes.h"
#include "calc/PlaceRules.h"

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
        if (ok && label == repeatYearLabel) // lg P and ln P must exist
            ok = value > 0 && CityTakesRepeatYear(in.city, value);
        if (!ok)
            failure = CalcInputError{which, label};
        return ok;
    };

    const int mode = in.mode;
    const InputLayout layout = LayoutOf(mode, in.material);
    const QString stormTimeLabel = CaptionLabel(layout.caption(PanelInput::StormTime));
    if (!read(in.stormTime, d.A_地面集水时间t1, CalcInputField::StormTime, stormTimeLabel))
        return failure;
    if (mode != 4
        && !read(in.hengGuanPoDu, d.A_横管坡度, CalcInputField::HengGuanPoDu,
                 CaptionLabel(layout.caption(PanelInput::HengGuanPoDu))))
        return failure;
    if (mode >= 1 && mode <= 3) {
        if (!read(in.repeatYear, d.A_重现期, CalcInputField::RepeatYear, repeatYearLabel)
            || !read(in.flowArea, d.A_汇水面积, CalcInputField::FlowArea, QStringLiteral("[汇水面积F]"))
            || !read(in.stormTime, d.A_降雨历时, CalcInputField::StormTime, stormTimeLabel)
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
