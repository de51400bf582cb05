#include "gui/app/TFormStormCalc.h"
#include "ui_TFormStormCalc.h"

void TFormStormCalc::ConnectFormulaEditing()
{
}
