#include "calc/CalcModes.h"

#include "hydraulics/PipeCatalogue.h"

InputLayout LayoutOf(int mode, const QString &material)
{
    const bool roof = mode == 1 || mode == 2;
    const bool outdoor = mode == 3 || mode == 4;
    const bool detailed = mode == 4; // the segments bring their own areas, durations and materials
    const bool ditch = outdoor && IsDitch(material);

    // The roof modes slope their discharge pipe; outdoors one slope serves the whole
    // run (3) or is the default of the segments (4), and a ditch names its slope and its
    // number as a ditch's.
    const QString slope = !outdoor  ? QStringLiteral("排出管坡度(‰)：")
                        : ditch     ? QStringLiteral("沟渠坡度(‰)：")
                        : detailed  ? QStringLiteral("默认坡度(‰)：")
                                    : QStringLiteral("坡度(‰)：");
    const QString count = ditch && !detailed ? QStringLiteral("沟渠数量n：") : QStringLiteral("管道数量n：");

    InputLayout layout;
    const auto set = [&layout](PanelInput input, const QString &caption, bool shown) {
        layout.captions[std::size_t(input)] = caption;
        layout.shown[std::size_t(input)] = shown;
    };
    using I = PanelInput;
    set(I::RepeatYear, QStringLiteral("重现期P(年)："), true);
    set(I::StormTime, detailed ? QStringLiteral("地面集水t1(分钟)：") : QStringLiteral("降雨历时t(分钟)："), true);
    set(I::FlowArea, QStringLiteral("汇水面积F(m²)："), !detailed);
    set(I::RunoffCoefficient, QStringLiteral("综合径流系数ψ："), !detailed);
    set(I::HengGuanPoDu, slope, true);
    set(I::PipeNum, count, !detailed);
    set(I::Pipe, detailed ? QStringLiteral("默认管道材质：") : QStringLiteral("管道材质："), true);
    set(I::CalcByInner, QString(), !ditch);
    set(I::FlowK, QStringLiteral("流量校正系数k："), roof);
    set(I::XuanDiaoGuanPoDu, QStringLiteral("悬吊管坡度(‰)："), mode == 2);
    set(I::GouKuan, QStringLiteral("沟渠底宽(m)："), ditch);
    set(I::GouCuCaoXiShu, QStringLiteral("沟渠粗糙系数："), ditch);
    set(I::BianPoXiShu, QStringLiteral("边坡系数："), ditch && IsTrapezoidDitch(material));
    return layout;
}

ModeDefaults DefaultsOfMode(int mode)
{
    ModeDefaults d;
    switch (mode) {
    case 1:
    case 2:
        d.repeatYear = QStringLiteral("5");
        d.stormTime = QStringLiteral("5");
        d.runoffCoefficient = QStringLiteral("1.00");
        d.hengGuanPoDu = QStringLiteral("10.0");
        if (mode == 2)
            d.xuanDiaoGuanPoDu = QStringLiteral("10.0");
        d.pipeNum = QStringLiteral("1");
        d.flowK = QStringLiteral("1.0");
        d.materialIndex = 3;
        break;
    case 3:
        d.repeatYear = QStringLiteral("3");
        d.stormTime = QStringLiteral("20");
        d.runoffCoefficient = QStringLiteral("0.65");
        d.hengGuanPoDu = QStringLiteral("5.0");
        d.pipeNum = QStringLiteral("1");
        d.gouKuan = QStringLiteral("0.40");
        d.gouCuCaoXiShu = QStringLiteral("0.013");
        d.materialIndex = 7;
        break;
    case 4:
        d.repeatYear = QStringLiteral("3");
        d.stormTime = QStringLiteral("10");
        d.runoffCoefficient = QStringLiteral("0.65");
        d.hengGuanPoDu = QStringLiteral("3.0");
        d.gouKuan = QStringLiteral("0.40");
        d.materialIndex = 7;
        break;
    default:
        break;
    }
    return d;
}

CalcInputTexts DefaultInputTexts(int mode)
{
    CalcInputTexts in;
    in.mode = mode;
    // The form's own texts before any mode is chosen.
    in.repeatYear = QStringLiteral("5");
    in.stormTime = QStringLiteral("5");
    in.flowArea = QStringLiteral("500");
    in.runoffCoefficient = QStringLiteral("0.65");
    in.hengGuanPoDu = QStringLiteral("10");
    in.pipeNum = QStringLiteral("1");
    in.xuanDiaoGuanPoDu = QStringLiteral("10");
    in.flowK = QStringLiteral("1");
    in.gouKuan = QStringLiteral("0.40");
    in.gouCuCaoXiShu = QStringLiteral("0.013");
    in.bianPoXiShu = QStringLiteral("2.0");
    in.calcByInner = true; // checked unless the settings say otherwise

    const ModeDefaults d = DefaultsOfMode(mode);
    const auto over = [](QString &text, const QString &value) {
        if (!value.isEmpty())
            text = value;
    };
    over(in.repeatYear, d.repeatYear);
    over(in.stormTime, d.stormTime);
    over(in.runoffCoefficient, d.runoffCoefficient);
    over(in.hengGuanPoDu, d.hengGuanPoDu);
    over(in.xuanDiaoGuanPoDu, d.xuanDiaoGuanPoDu);
    over(in.pipeNum, d.pipeNum);
    over(in.flowK, d.flowK);
    over(in.gouKuan, d.gouKuan);
    over(in.gouCuCaoXiShu, d.gouCuCaoXiShu);
    return in;
}
