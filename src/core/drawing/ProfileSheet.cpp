#include "drawing/ProfileSheet.h"

#include "base/CoreError.h"

#include <algorithm>
#include <cmath>

namespace {

// Row heights in mm, top (ground) to bottom (label); elevations stand upright in their
// rows, so those rows are the tallest.
constexpr double RowHeights[ProfileRowCount] = {20, 20, 16, 10, 8, 10};
constexpr double TitleWidth = 40;  // the row titles
constexpr double RulerX = 48;      // the elevation ruler's axis
constexpr double DrawingLeft = 58; // chainage 0
constexpr double RightMargin = 20;
constexpr double TitleHeight = 5;  // the sheet's title
constexpr double TopMargin = 26;   // manhole labels, drops and the sheet title above the ground
constexpr double TextHeight = 3;
constexpr double ManholeWidth = 1.5;
// Values that round to the same two decimals are one value on the drawing.
constexpr double SameLevel = 0.005;

double rowBottom(ProfileRow row)
{
    double y = 0;
    for (int r = ProfileRowCount - 1; r > int(row); --r)
        y += RowHeights[r];
    return y;
}

double rowHeight(ProfileRow row) { return RowHeights[int(row)]; }

bool isReal(double v) { return std::isfinite(v); }

// The width a text of this height takes at most, in mm: Chinese and other full-width
// characters are square, the rest about 0.6 of the height.
double textWidthAtMost(const QString &text, double height)
{
    double w = 0;
    for (const QChar c : text)
        w += c.unicode() >= 0x2E80 ? height : 0.6 * height;
    return w;
}

class SheetBuilder {
public:
    SheetBuilder(ProfileSheet &s) : sheet(s) {}

    void line(const QString &layer, QList<QPointF> points, bool dashed = false, int colour = 0, bool closed = false)
    {
        sheet.lines.append({layer, std::move(points), closed, dashed, colour});
    }
    void text(const QString &layer, QPointF at, const QString &t, int hAlign, int vAlign, double rotation = 0,
              double height = TextHeight)
    {
        sheet.texts.append({layer, at, height, t, hAlign, vAlign, rotation});
    }
    // An upright value in a row, its foot 1.5 mm above the row's bottom.
    void upright(ProfileRow row, double x, const QString &t)
    {
        text(ProfileLayer::Texts, {x, rowBottom(row) + 1.5}, t, 0, 2, 90);
        sheet.cells.append({row, x, t});
    }
    // A level value centred in a row between x1 and x2, smaller when the span is short.
    void level(ProfileRow row, double x1, double x2, const QString &t)
    {
        const double room = std::max(1.0, x2 - x1 - 2);
        const double h = std::clamp(room / (0.62 * std::max<qsizetype>(1, t.size())), 1.2, TextHeight);
        text(ProfileLayer::Texts, {(x1 + x2) / 2, rowBottom(row) + rowHeight(row) / 2}, t, 1, 2, 0, h);
        sheet.cells.append({row, (x1 + x2) / 2, t});
    }

    ProfileSheet &sheet;
};

} // namespace

QString ProfileRowTitle(ProfileRow row)
{
    switch (row) {
    case ProfileRow::Ground:
        return QStringLiteral("自然地面标高(m)");
    case ProfileRow::Invert:
        return QStringLiteral("设计管内底标高(m)");
    case ProfileRow::Depth:
        return QStringLiteral("管内底埋深(m)");
    case ProfileRow::SizeSlope:
        return QStringLiteral("管径及坡度");
    case ProfileRow::Length:
        return QStringLiteral("管段长度(m)");
    case ProfileRow::Label:
        return QStringLiteral("检查井编号");
    }
    return {};
}

QString ProfileElevationText(double metres)
{
    // Elevations on drainage drawings are in metres with two decimals.
    QString s = QString::number(metres, 'f', 2);
    return s == QLatin1String("-0.00") ? QStringLiteral("0.00") : s;
}

QString ProfileSizeSlopeText(const ProfileSpan &span)
{
    return span.size + QStringLiteral(" i=") + QString::number(span.slope * 1000, 'f', 2) + QStringLiteral("‰");
}

QStringList ProfileSheet::rowTexts(ProfileRow row) const
{
    QStringList out;
    for (const ProfileCell &c : cells)
        if (c.row == row)
            out.append(c.text);
    return out;
}

QString ProfilePathError(const ProfilePath &path, const ProfileScales &scales)
{
    if (scales.horizontal != 500 && scales.horizontal != 1000)
        return QStringLiteral("纵断面图的横向比例只能是1:500或1:1000");
    if (scales.vertical != 50 && scales.vertical != 100)
        return QStringLiteral("纵断面图的竖向比例只能是1:50或1:100");
    if (path.spans.isEmpty())
        return QStringLiteral("纵断面路径上没有管段");
    if (path.stations.size() != path.spans.size() + 1)
        return QStringLiteral("纵断面路径的检查井数应比管段数多1");
    for (const ProfileStation &s : path.stations)
        if (!isReal(s.ground))
            return QStringLiteral("检查井%1的地面标高不是有效数值").arg(s.label);
    for (const ProfileSpan &s : path.spans) {
        if (!isReal(s.length) || s.length <= 0)
            return QStringLiteral("管段%1的长度应大于0").arg(s.name);
        if (!isReal(s.invertUp) || !isReal(s.invertDown) || !isReal(s.height) || !isReal(s.slope) ||
            !isReal(s.waterDepth))
            return QStringLiteral("管段%1的标高、管径或坡度不是有效数值（请先计算）").arg(s.name);
        if (s.height <= 0)
            return QStringLiteral("管段%1没有管径或沟深（请先计算）").arg(s.name);
    }
    return {};
}

ProfileSheet BuildProfileSheet(const ProfilePath &path, const ProfileScales &scales)
{
    const QString error = ProfilePathError(path, scales);
    if (!error.isEmpty())
        throw CoreError(error);

    ProfileSheet sheet;
    sheet.title = path.title;
    sheet.scales = scales;
    sheet.titleColumn = DrawingLeft;
    for (double h : RowHeights)
        sheet.rowsHeight += h;

    const int n = int(path.spans.size());
    QList<double> chainage{0};
    for (const ProfileSpan &s : path.spans)
        chainage.append(chainage.last() + s.length);

    double low = path.stations.first().ground, high = low;
    for (const ProfileStation &s : path.stations)
        high = std::max(high, s.ground), low = std::min(low, s.ground);
    for (const ProfileSpan &s : path.spans) {
        low = std::min({low, s.invertUp, s.invertDown});
        high = std::max({high, s.invertUp + s.height, s.invertDown + s.height});
    }
    // The drawing starts a whole metre at least one metre below its lowest point.
    sheet.datum = std::floor(low) - 1;
    const double top = std::ceil(high) + 1;
    for (double c : chainage)
        sheet.stationX.append(sheet.xOfChainage(c));
    // The rows' frame ends right of the last station; the sheet is as wide as its title
    // too (a short path at a small scale is narrower than its title).
    const double frameRight = sheet.stationX.last() + RightMargin;
    const QString title =
        path.title + QStringLiteral("    横向 1:%1  竖向 1:%2").arg(scales.horizontal).arg(scales.vertical);
    sheet.width = std::max(frameRight, DrawingLeft + textWidthAtMost(title, TitleHeight) + RightMargin);
    sheet.height = sheet.yOfElevation(top) + TopMargin;

    SheetBuilder b(sheet);
    const auto X = [&](int i) { return sheet.stationX[i]; };
    const auto Y = [&](double e) { return sheet.yOfElevation(e); };

    // Grid: the rows' frame and titles, the ruler, the station lines.
    for (int r = 0; r <= ProfileRowCount; ++r) {
        const double y = r == ProfileRowCount ? 0 : rowBottom(ProfileRow(r)) + rowHeight(ProfileRow(r));
        b.line(ProfileLayer::Grid, {{0, y}, {frameRight, y}});
    }
    b.line(ProfileLayer::Grid, {{0, 0}, {0, sheet.rowsHeight}});
    b.line(ProfileLayer::Grid, {{TitleWidth, 0}, {TitleWidth, sheet.rowsHeight}});
    b.line(ProfileLayer::Grid, {{frameRight, 0}, {frameRight, sheet.rowsHeight}});
    for (int r = 0; r < ProfileRowCount; ++r) {
        const ProfileRow row = ProfileRow(r);
        b.text(ProfileLayer::Grid, {TitleWidth / 2, rowBottom(row) + rowHeight(row) / 2}, ProfileRowTitle(row), 1, 2,
               0, 3.2);
    }
    b.line(ProfileLayer::Grid, {{RulerX, Y(sheet.datum)}, {RulerX, Y(top)}});
    for (double e = sheet.datum; e <= top + 1e-9; e += 1) {
        b.line(ProfileLayer::Grid, {{RulerX, Y(e)}, {RulerX + 2, Y(e)}});
        b.text(ProfileLayer::Grid, {RulerX - 1, Y(e)}, QString::number(e, 'f', 0), 2, 2, 0, 2.5);
    }
    b.text(ProfileLayer::Grid, {RulerX - 1, Y(top) + 4}, QStringLiteral("标高(m)"), 1, 1, 0, 2.5);
    for (int i = 0; i <= n; ++i)
        b.line(ProfileLayer::Grid, {{X(i), 0}, {X(i), sheet.rowsHeight}});

    // The sheet's title and scales.
    b.text(ProfileLayer::Texts, {DrawingLeft, sheet.height - 8}, title, 0, 1, 0, TitleHeight);

    // Ground line.
    QList<QPointF> ground;
    for (int i = 0; i <= n; ++i)
        ground.append({X(i), Y(path.stations[i].ground)});
    b.line(ProfileLayer::Ground, ground, false, 3);

    // Pipes: invert, crown and the design water line (dashed, blue).
    for (int i = 0; i < n; ++i) {
        const ProfileSpan &s = path.spans[i];
        b.line(ProfileLayer::Pipe, {{X(i), Y(s.invertUp)}, {X(i + 1), Y(s.invertDown)}});
        b.line(ProfileLayer::Pipe, {{X(i), Y(s.invertUp + s.height)}, {X(i + 1), Y(s.invertDown + s.height)}});
        b.line(ProfileLayer::Pipe, {{X(i), Y(s.invertUp + s.waterDepth)}, {X(i + 1), Y(s.invertDown + s.waterDepth)}},
               true, 5);
    }

    // Manholes: from the lowest invert to the ground, the label above, the drop below it.
    for (int i = 0; i <= n; ++i) {
        const ProfileStation &st = path.stations[i];
        const bool hasIn = i > 0, hasOut = i < n;
        const double in = hasIn ? path.spans[i - 1].invertDown : 0;
        const double out = hasOut ? path.spans[i].invertUp : 0;
        const double bottom = hasIn && hasOut ? std::min(in, out) : hasIn ? in : out;
        const double x = X(i), w = ManholeWidth / 2;
        b.line(ProfileLayer::Manholes,
               {{x - w, Y(bottom)}, {x + w, Y(bottom)}, {x + w, Y(st.ground)}, {x - w, Y(st.ground)}}, false, 0,
               true);
        // The station line from the rows up to the manhole's bottom.
        b.line(ProfileLayer::Grid, {{x, sheet.rowsHeight}, {x, Y(bottom)}}, true, 8);
        const double topY = Y(std::max(st.ground, std::max(hasIn ? in + path.spans[i - 1].height : bottom,
                                                           hasOut ? out + path.spans[i].height : bottom)));
        b.text(ProfileLayer::Texts, {x, topY + 3}, st.label, 1, 1);
        if (hasIn && hasOut && in - out > SameLevel)
            b.text(ProfileLayer::Texts, {x, topY + 8}, QStringLiteral("跌水%1m").arg(ProfileElevationText(in - out)),
                   1, 1, 0, 2.5);
    }

    // The rows under the drawing.
    for (int i = 0; i <= n; ++i)
        b.upright(ProfileRow::Ground, X(i), ProfileElevationText(path.stations[i].ground));
    const auto levels = [&](ProfileRow row, auto value) {
        for (int i = 0; i <= n; ++i) {
            const double g = path.stations[i].ground;
            if (i == 0) {
                b.upright(row, X(i), ProfileElevationText(value(g, path.spans[0].invertUp)));
            } else if (i == n) {
                b.upright(row, X(i), ProfileElevationText(value(g, path.spans[n - 1].invertDown)));
            } else {
                const QString in = ProfileElevationText(value(g, path.spans[i - 1].invertDown));
                const QString out = ProfileElevationText(value(g, path.spans[i].invertUp));
                if (in == out) {
                    b.upright(row, X(i), in);
                } else {
                    // Where the levels differ: the incoming end left of the line, the
                    // outgoing start right of it.
                    b.upright(row, X(i) - 2.2, in);
                    b.upright(row, X(i) + 2.2, out);
                }
            }
        }
    };
    levels(ProfileRow::Invert, [](double, double invert) { return invert; });
    levels(ProfileRow::Depth, [](double ground, double invert) { return ground - invert; });
    for (int i = 0; i < n; ++i)
        b.level(ProfileRow::SizeSlope, X(i), X(i + 1), ProfileSizeSlopeText(path.spans[i]));
    for (int i = 0; i < n; ++i)
        b.level(ProfileRow::Length, X(i), X(i + 1), QString::number(path.spans[i].length, 'f', 2));
    for (int i = 0; i <= n; ++i) {
        b.text(ProfileLayer::Texts, {X(i), rowBottom(ProfileRow::Label) + rowHeight(ProfileRow::Label) / 2},
               path.stations[i].label, 1, 2);
        sheet.cells.append({ProfileRow::Label, X(i), path.stations[i].label});
    }
    return sheet;
}

double ProfileDxfUnit(const ProfileSheet &sheet) { return sheet.scales.horizontal / 1000.0; }

DxfDocument ProfileDxf(const ProfileSheet &sheet)
{
    const double k = ProfileDxfUnit(sheet);
    DxfDocument dxf;
    dxf.addLayer(ProfileLayer::Ground, 3);
    dxf.addLayer(ProfileLayer::Pipe, 1);
    dxf.addLayer(ProfileLayer::Manholes, 4);
    dxf.addLayer(ProfileLayer::Texts, 7);
    dxf.addLayer(ProfileLayer::Grid, 8);
    dxf.setDashLength(1.5 * k);
    const auto scaled = [k](QPointF p) { return QPointF(p.x() * k, p.y() * k); };
    for (const SheetLine &l : sheet.lines) {
        QList<QPointF> points;
        for (QPointF p : l.points)
            points.append(scaled(p));
        if (points.size() == 2 && !l.closed)
            dxf.line(l.layer, points[0], points[1], l.colour, l.dashed);
        else
            dxf.polyline(l.layer, points, l.closed, l.colour, l.dashed);
    }
    for (const SheetText &t : sheet.texts)
        dxf.text(t.layer, scaled(t.at), t.height * k, t.text, t.hAlign, t.vAlign, t.rotation);
    return dxf;
}
