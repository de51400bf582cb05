#pragma once
// The routes of an automatic-selection city (a row in table autocity) are steps of one
// calculation (CalcRun in calc/CalcDriver.h, implemented in SelectionRoutes.cpp); their
// pure parts, the P-t conditions and the interpolation, are in formulas/Conditions.h.
#include "formulas/Conditions.h"
