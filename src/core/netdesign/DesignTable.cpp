#include "netdesign/DesignTable.h"

#include "base/NumberText.h"

namespace DesignTable {

const QStringList &Columns()
{
    static const QStringList c = {
        QStringLiteral("管段"),          QStringLiteral("起点"),           QStringLiteral("终点"),
        QStringLiteral("管长m"),         QStringLiteral("本段面积ha"),     QStringLiteral("总汇水面积ha"),
        QStringLiteral("平均径流系数"),  QStringLiteral("汇流时间min"),    QStringLiteral("管内时间min"),
        QStringLiteral("暴雨强度L/(s·ha)"), QStringLiteral("附加流量L/s"), QStringLiteral("设计流量L/s"),
        QStringLiteral("管材"),          QStringLiteral("管径mm"),         QStringLiteral("沟宽×水深m"),
        QStringLiteral("坡度‰"),         QStringLiteral("流速m/s"),        QStringLiteral("过流能力L/s"),
        QStringLiteral("上端地面标高m"), QStringLiteral("下端地面标高m"),  QStringLiteral("上端管内底标高m"),
        QStringLiteral("下端管内底标高m"), QStringLiteral("上端埋深m"),    QStringLiteral("下端埋深m"),
        QStringLiteral("跌水m"),         QStringLiteral("说明")};
    return c;
}

namespace {

// The cells of segment j in turn, given to a sink: next() starts a cell, text() and
// number() add to it. One sink keeps a list of cells, the other a line of TSV.
template <class Sink>
void emitRow(const NetworkDocument &doc, const NetworkDesignResult &r, int j, Sink &out)
{
    const NetSegment &g = doc.segments.at(j);
    const SegmentDesign *s = j < r.segments.size() ? &r.segments.at(j) : nullptr;
    const TDetailCalcData &c = s ? s->calc : g.data;
    const auto text = [&](QStringView t) {
        out.next();
        out.text(t);
    };
    const auto number = [&](int decimals, double x) {
        out.next();
        out.number(x, decimals);
    };
    if (g.label.isEmpty()) {
        out.next();
        out.text(g.from);
        out.text(u"-");
        out.text(g.to);
    } else {
        text(g.label);
    }
    text(g.from);
    text(g.to);
    number(2, c.D_管段长度_m);
    number(4, c.D_本段汇水面积_ha);
    if (!s || !s->computed) {
        for (int k = 5; k < 12; ++k)
            text({});
        text(c.D_管道材质);
        for (int k = 13; k < 25; ++k)
            text({});
        text(s ? QStringView(s->error) : QStringView());
        return;
    }
    number(4, s->totalArea_ha);
    number(3, c.D_平均径流系数);
    number(2, c.D_汇流时间_min);
    number(2, c.D_管内时间_min);
    number(3, c.D_暴雨强度_lsha);
    number(2, s->extraFlow_ls);
    number(2, c.D_设计流量_ls);
    text(c.D_管道材质);
    if (s->isDitch) {
        text({});
        number(2, c.D_沟底宽_m);
        out.text(u"×");
        out.number(c.D_沟深度_m, 3);
    } else {
        number(0, c.D_管径mm);
        text({});
    }
    number(3, c.D_坡度千分之);
    number(3, c.D_流速_ms);
    number(2, c.D_排水能力_ls);
    if (s->hasElevations) {
        for (const double v : {s->upGround_m, s->downGround_m, s->upInvert_m, s->downInvert_m, s->upDepth_m,
                               s->downDepth_m, s->dropIn_m})
            number(3, v);
    } else {
        for (int k = 0; k < 7; ++k)
            text({});
    }
    // What governed, the notes joined with "；".
    out.next();
    bool first = true;
    for (const auto &[governs, note] : {std::pair<bool, QStringView>{s->upstreamGoverns, u"取上游最大流量"},
                                        {s->ownAreaGoverns, u"本段面积单独计算流量较大"},
                                        {s->diameterRaised, u"按最小管径或不减小规则加大管径"}}) {
        if (!governs)
            continue;
        if (!first)
            out.text(u"；");
        out.text(note);
        first = false;
    }
}

struct ListSink {
    QStringList cells;
    void next() { cells.append(QString()); }
    void text(QStringView t) { cells.last() += t; }
    void number(double x, int decimals) { NumberText::AppendFixedShown(cells.last(), x, decimals); }
};

struct TsvSink {
    QString &line;
    bool first = true;
    void next()
    {
        if (!first)
            line += u'\t';
        first = false;
    }
    void text(QStringView t) { line += t; }
    void number(double x, int decimals) { NumberText::AppendFixedShown(line, x, decimals); }
};

} // namespace

QStringList Row(const NetworkDocument &doc, const NetworkDesignResult &r, int j)
{
    ListSink sink;
    sink.cells.reserve(Columns().size());
    emitRow(doc, r, j, sink);
    return sink.cells;
}

void AppendTsvRow(QString &out, const NetworkDocument &doc, const NetworkDesignResult &r, int j)
{
    TsvSink sink{out};
    emitRow(doc, r, j, sink);
    out += u'\n';
}

QList<QStringList> Rows(const NetworkDocument &doc, const NetworkDesignResult &r)
{
    QList<QStringList> rows;
    rows.reserve(doc.segments.size());
    for (int j = 0; j < doc.segments.size(); ++j)
        rows.append(Row(doc, r, j));
    return rows;
}

namespace {

// The fewest decimals from `decimals` up to 6 at which text(value, d) and text(limit, d)
// differ (6 when they never do, the same value read the same).
template <class Text>
int decimalsApart(double value, double limit, int decimals, Text text)
{
    while (decimals < 6 && value != limit && text(value, decimals) == text(limit, decimals))
        ++decimals;
    return decimals;
}

} // namespace

QStringList CheckLines(const NetworkDesignResult &r)
{
    // Values to 3 decimals, or more where the value and its limit would read the same (a
    // cover of −3E-15 m reads 0).
    const auto shown = [](double x, int decimals) {
        const double v = RoundDecimals(decimals, x);
        return NumberText::G(v == 0 ? 0.0 : v);
    };
    QStringList out;
    for (const DesignCheck &c : r.checks) {
        const int decimals = decimalsApart(c.value, c.limit, 3, shown);
        out << QStringList{c.where, c.rule, shown(c.value, decimals), shown(c.limit, decimals), c.message}.join(u'\t');
    }
    return out;
}

std::pair<QString, QString> ApartTexts(double value, double limit, int decimals)
{
    const auto text = [](double x, int d) { return FormatDecimals(d, x); };
    decimals = decimalsApart(value, limit, decimals, text);
    return {text(value, decimals), text(limit, decimals)};
}

} // namespace DesignTable
