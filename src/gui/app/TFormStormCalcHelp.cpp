#include "gui/app/TFormStormCalc.h"
#include "ui_TFormStormCalc.h"

#include "gui/app/HelpAndUpdateCommands.h"

void TFormStormCalc::ConnectHelpAndUpdate()
{
    new HelpAndUpdateCommands(this, m_core,
                              {ui->menu_ShowAreaDefine, ui->Menu_Update, ui->Menu_About, ui->Menu_help1, ui->menuVisitCity,
                               ui->Menu_AddQQ, ui->menu_VisitWeb, ui->cbb_Province, ui->cbb_City,
                               ui->ComboBoxFormulaInCity});
}
