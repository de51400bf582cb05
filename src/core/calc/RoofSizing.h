#pragma once
// Sizing of the roof modes (one or several hoppers) and of the outdoor estimate: the
// riser from the riser table, the discharge pipe (or the pipe or ditch of the
// estimate) and, with several hoppers, the hanging pipe; and the block these write into
// the calculation book after the formula block. Also the flow block of the direct table
// lookup.
//
// Result lines are aligned by padding with blanks to a width in pixels; the caller
// hands in how wide a text is (the window measures its font, the command-line tool
// counts columns).
#include "model/CalcRecord.h"
#include "hydraulics/PipeCatalogue.h"

#include <QString>

#include <functional>

struct CalcRequest;
class StormCalcCore;

using TextWidth = std::function<int(const QString &)>;

// Appends fill to text until measure(text) is at least width.
QString PadToWidth(const QString &text, int width, QChar fill, const TextWidth &measure);

// Width of a text in fixed columns: 6 pixels a column, 2 columns for a wide (CJK or
// full-width) character; the measure of the command-line tool.
int FixedColumnWidth(const QString &text);

enum class CalcMode { RoofSingle = 1, RoofMultiple = 2, OutdoorEstimate = 3 };

// Sizes the catchment in data (inputs, q and the flows already filled in) for the mode,
// writes the results into data and returns the block for the calculation book, CR LF
// line ends. Database errors throw CoreError.
QString SizeRoofAndEstimate(CalcMode mode, TAllData &data, const PipeCatalogue &catalogue,
                            const TextWidth &measure);

// The flow block of an intensity q (L/(s·ha)) taken from the lookup table: P, t, k, F
// and ψ from data, nothing written back.
QString WriteLookupFlowBlock(const TAllData &data, double q, const TextWidth &measure);

// Hooks into request the sizing of its mode (modes 1–3; the session's catalogue, made
// again when the custom pipes file changes, so an edited file counts) and the lookup
// flow block, both working on core.allData(). The window, the command-line tool and the benchmarks compute
// through this one wiring.
void AttachSizing(CalcRequest &request, StormCalcCore &core, const TextWidth &measure);
