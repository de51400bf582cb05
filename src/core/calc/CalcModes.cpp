#include "calc/CalcModes.h"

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
        d.hengGuanPoDuCaption = QStringLiteral("排出管坡度(‰)：");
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
        d.hengGuanPoDuCaption = QStringLiteral("坡度(‰)：");
        d.materialIndex = 7;
        break;
    case 4:
        d.repeatYear = QStringLiteral("3");
        d.stormTime = QStringLiteral("10");
        d.runoffCoefficient = QStringLiteral("0.65");
        d.hengGuanPoDu = QStringLiteral("3.0");
        d.gouKuan = QStringLiteral("0.40");
        d.hengGuanPoDuCaption = QStringLiteral("默认坡度(‰)：");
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
    over(in.hengGuanPoDuCaption, d.hengGuanPoDuCaption);
    return in;
}
