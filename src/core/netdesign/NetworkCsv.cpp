#include "netdesign/NetworkCsv.h"

#include "base/CoreError.h"
#include "base/Csv.h"
#include "base/NumberText.h"
#include "base/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>

namespace NetworkCsv {

namespace {

bool isDitchName(const QString &name)
{
    for (const char16_t *kind : {u"矩形明沟", u"梯形明沟", u"矩形暗沟", u"梯形暗沟"})
        if (name.contains(QStringView(kind)))
            return true;
    return false;
}

// One CSV table: its header columns and rows with their file line numbers.
struct Table {
    QString name;
    QStringList header;
    // Each row's fields as places in one text: the line itself, or for a line with
    // quotes its decoded fields one after another (no string per field: a file of
    // 10 000 rows).
    QList<QString> texts;
    QList<std::pair<qsizetype, qsizetype>> spans; // (start, length) of every row's fields in turn
    QList<qsizetype> firstSpan{0};                // per row, and one past the last row
    QList<int> lines;
    QHash<QString, int> column;

    qsizetype rowCount() const { return texts.size(); }
    qsizetype fieldCount(int row) const { return firstSpan.at(row + 1) - firstSpan.at(row); }
    QStringView field(int row, qsizetype c) const
    {
        const auto [start, length] = spans.at(firstSpan.at(row) + c);
        return QStringView(texts.at(row)).mid(start, length);
    }
    void addRow(const QString &text, int line)
    {
        texts.append(text);
        firstSpan.append(spans.size());
        lines.append(line);
    }

    [[noreturn]] void fail(int row, int col, const QString &what) const
    {
        if (col >= 0)
            throw CoreError(QStringLiteral("文件“%1”第%2行第%3列（%4）：%5")
                                .arg(name)
                                .arg(lines.at(row))
                                .arg(col + 1)
                                .arg(header.at(col), what));
        throw CoreError(QStringLiteral("文件“%1”第%2行：%3").arg(name).arg(lines.at(row)).arg(what));
    }
    QStringView cellView(int row, const QString &key) const
    {
        const int c = column.value(key, -1);
        return c >= 0 && c < fieldCount(row) ? field(row, c).trimmed() : QStringView();
    }
    QString cell(int row, const QString &key) const { return cellView(row, key).toString(); }
    // A number; empty gives fallback when allowed.
    std::optional<double> number(int row, const QString &key, bool required) const
    {
        const QStringView t = cellView(row, key);
        const int c = column.value(key, -1);
        if (t.isEmpty()) {
            if (required && c < 0)
                fail(row, -1, QStringLiteral("缺少列“%1”").arg(key));
            if (required)
                fail(row, c, QStringLiteral("缺少数值"));
            return std::nullopt;
        }
        double v = 0;
        if (!NumberText::TryParse(t, &v) || !std::isfinite(v))
            fail(row, c, QStringLiteral("“%1”不是有效的数值").arg(t));
        return v;
    }
};

// Splits one line at commas; a quoted field may hold commas and doubled quotes.
QStringList splitLine(const QString &line, bool *ok)
{
    *ok = true;
    if (!line.contains(u'"'))
        return Csv::splitAt(line, u',');
    QStringList out;
    QString field;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < line.size() && line.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == u'"' && field.trimmed().isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            field.clear();
        } else if (ch == u',') {
            out.append(field);
            field.clear();
            wasQuoted = false;
        } else {
            field += ch;
        }
    }
    out.append(field);
    *ok = !quoted;
    return out;
}

Table readTable(const QByteArray &bytes, const QString &name, const QStringList &required, const QStringList &optional)
{
    Table t;
    t.name = name;
    const TextFile::Content content = TextFile::parse(bytes);
    t.texts.reserve(content.lines.size());
    t.lines.reserve(content.lines.size());
    t.firstSpan.reserve(content.lines.size() + 1);
    bool headerSeen = false;
    for (qsizetype i = 0; i < content.lines.size(); ++i) {
        const QString &line = content.lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        if (!headerSeen) {
            headerSeen = true;
            bool ok = true;
            const QStringList fields = splitLine(line, &ok);
            if (!ok)
                throw CoreError(QStringLiteral("文件“%1”第%2行：引号没有闭合").arg(name).arg(i + 1));
            for (qsizetype c = 0; c < fields.size(); ++c) {
                const QString key = fields.at(c).trimmed().toLower();
                if (!required.contains(key) && !optional.contains(key))
                    throw CoreError(QStringLiteral("文件“%1”第%2行第%3列：不认识的列名“%4”（应为 %5）")
                                        .arg(name)
                                        .arg(i + 1)
                                        .arg(c + 1)
                                        .arg(fields.at(c).trimmed(), (required + optional).join(u',')));
                if (t.column.contains(key))
                    throw CoreError(QStringLiteral("文件“%1”第%2行第%3列：列名“%4”重复").arg(name).arg(i + 1).arg(c + 1).arg(key));
                t.column.insert(key, int(c));
                t.header.append(fields.at(c).trimmed());
            }
            for (const QString &key : required)
                if (!t.column.contains(key))
                    throw CoreError(QStringLiteral("文件“%1”第%2行：缺少列“%3”（表头应为 %4）")
                                        .arg(name)
                                        .arg(i + 1)
                                        .arg(key, required.join(u',')));
            t.spans.reserve((content.lines.size() - i) * t.header.size());
            continue;
        }
        // The row's text and its fields' places: commas cut a plain line where it
        // stands; a line with quotes is decoded and its fields laid end to end.
        const qsizetype from = t.spans.size();
        QString text;
        if (!line.contains(u'"')) {
            text = line;
            qsizetype start = 0;
            for (qsizetype comma = line.indexOf(u','); comma >= 0; comma = line.indexOf(u',', start)) {
                t.spans.append({start, comma - start});
                start = comma + 1;
            }
            t.spans.append({start, line.size() - start});
        } else {
            bool ok = true;
            const QStringList fields = splitLine(line, &ok);
            if (!ok)
                throw CoreError(QStringLiteral("文件“%1”第%2行：引号没有闭合").arg(name).arg(i + 1));
            for (const QString &f : fields) {
                t.spans.append({text.size(), f.size()});
                text += f;
            }
        }
        const auto fieldText = [&](qsizetype c) {
            return QStringView(text).mid(t.spans.at(from + c).first, t.spans.at(from + c).second);
        };
        qsizetype count = t.spans.size() - from;
        if (count > t.header.size()) {
            // Trailing empty cells of a spreadsheet export are harmless.
            while (count > t.header.size() && fieldText(count - 1).trimmed().isEmpty()) {
                t.spans.removeLast();
                --count;
            }
            if (count > t.header.size())
                throw CoreError(QStringLiteral("文件“%1”第%2行第%3列：多出的数据“%4”")
                                    .arg(name)
                                    .arg(i + 1)
                                    .arg(t.header.size() + 1)
                                    .arg(fieldText(t.header.size()).trimmed().toString()));
        }
        t.addRow(text, int(i + 1));
    }
    if (!headerSeen)
        throw CoreError(QStringLiteral("文件“%1”是空的：第1行应为表头 %2").arg(name, required.join(u',')));
    return t;
}

QString csvField(const QString &text)
{
    if (text.contains(u',') || text.contains(u'"'))
        return u'"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return text;
}

QString opt(const std::optional<double> &v) { return v ? NumberText::G(*v) : QString(); }

QByteArray compose(const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &r : rows) {
        QStringList f;
        for (const QString &x : r)
            f.append(csvField(x));
        lines.append(f.join(u','));
    }
    return TextFile::compose(lines, TextFile::Encoding::Utf8Bom);
}

} // namespace

NetworkDocument Parse(const QByteArray &nodesBytes, const QString &nodesName, const QByteArray &segmentsBytes,
                      const QString &segmentsName, const Options &options)
{
    NetworkDocument doc;
    const Table n = readTable(nodesBytes, nodesName, {QStringLiteral("node"), QStringLiteral("ground_m"), QStringLiteral("kind")},
                              {QStringLiteral("x"), QStringLiteral("y")});
    QHash<QString, int> seen;
    seen.reserve(n.rowCount());
    doc.nodes.reserve(n.rowCount());
    for (int r = 0; r < n.rowCount(); ++r) {
        NetNode node;
        node.label = n.cell(r, QStringLiteral("node"));
        if (node.label.isEmpty())
            n.fail(r, n.column.value(QStringLiteral("node")), QStringLiteral("缺少检查井编号"));
        if (node.label.contains(u'|') || node.label.contains(u'='))
            n.fail(r, n.column.value(QStringLiteral("node")), QStringLiteral("编号不能含有“|”或“=”"));
        if (seen.contains(node.label))
            n.fail(r, n.column.value(QStringLiteral("node")),
                   QStringLiteral("检查井“%1”已在第%2行出现").arg(node.label).arg(n.lines.at(seen.value(node.label))));
        seen.insert(node.label, r);
        node.ground_m = n.number(r, QStringLiteral("ground_m"), false);
        const QString kind = n.cell(r, QStringLiteral("kind")).toLower();
        if (kind == u"outfall" || kind == u"出水口")
            node.kind = NodeKind::Outfall;
        else if (kind.isEmpty() || kind == u"manhole" || kind == u"检查井")
            node.kind = NodeKind::Manhole;
        else
            n.fail(r, n.column.value(QStringLiteral("kind")), QStringLiteral("“%1”应为 manhole 或 outfall").arg(kind));
        node.x_m = n.number(r, QStringLiteral("x"), false);
        node.y_m = n.number(r, QStringLiteral("y"), false);
        doc.nodes.append(node);
    }

    const Table s = readTable(
        segmentsBytes, segmentsName,
        {QStringLiteral("segment"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("length_m"),
         QStringLiteral("area_ha"), QStringLiteral("psi"), QStringLiteral("p"), QStringLiteral("extra_ls"),
         QStringLiteral("material"), QStringLiteral("slope_permille"), QStringLiteral("start_depth_m")},
        {QStringLiteral("width_m"), QStringLiteral("side_slope"), QStringLiteral("roughness"), QStringLiteral("place")});
    doc.segments.reserve(s.rowCount());
    for (int r = 0; r < s.rowCount(); ++r) {
        const auto col = [&](const char *key) { return s.column.value(QString::fromLatin1(key), -1); };
        NetSegment g;
        g.label = s.cell(r, QStringLiteral("segment"));
        g.from = s.cell(r, QStringLiteral("from"));
        g.to = s.cell(r, QStringLiteral("to"));
        if (g.label.contains(u'|') || g.label.contains(u'='))
            s.fail(r, col("segment"), QStringLiteral("编号不能含有“|”或“=”"));
        for (const char *key : {"from", "to"}) {
            const QString label = s.cell(r, QString::fromLatin1(key));
            if (label.isEmpty())
                s.fail(r, col(key), QStringLiteral("缺少检查井编号"));
            if (!seen.contains(label))
                s.fail(r, col(key), QStringLiteral("检查井“%1”不在文件“%2”中").arg(label, nodesName));
        }
        TDetailCalcData &d = g.data;
        d.D_管段长度_m = *s.number(r, QStringLiteral("length_m"), true);
        if (d.D_管段长度_m < 0 || d.D_管段长度_m > 10000)
            s.fail(r, col("length_m"), QStringLiteral("管段长度应在0～10000 m之间"));
        d.D_本段汇水面积_ha = s.number(r, QStringLiteral("area_ha"), false).value_or(0);
        if (d.D_本段汇水面积_ha < 0)
            s.fail(r, col("area_ha"), QStringLiteral("汇水面积不能为负"));
        d.D_径流系数 = *s.number(r, QStringLiteral("psi"), true);
        if (!(d.D_径流系数 > 0 && d.D_径流系数 <= 1))
            s.fail(r, col("psi"), QStringLiteral("径流系数应大于0且不大于1"));
        d.D_重现期_y = *s.number(r, QStringLiteral("p"), true);
        if (!(d.D_重现期_y > 0 && d.D_重现期_y <= 1000))
            s.fail(r, col("p"), QStringLiteral("重现期应大于0且不大于1000年"));
        d.D_附加流量_ls = s.number(r, QStringLiteral("extra_ls"), false).value_or(0);
        if (d.D_附加流量_ls < 0)
            s.fail(r, col("extra_ls"), QStringLiteral("附加流量不能为负"));
        d.D_管道材质 = s.cell(r, QStringLiteral("material"));
        if (d.D_管道材质.isEmpty())
            d.D_管道材质 = options.defaultMaterial;
        if (d.D_管道材质.isEmpty())
            s.fail(r, col("material"), QStringLiteral("缺少管材"));
        if (d.D_管道材质.contains(u'|'))
            s.fail(r, col("material"), QStringLiteral("管材名称不能含有“|”"));
        if (!options.materials.isEmpty() && !options.materials.contains(d.D_管道材质))
            s.fail(r, col("material"), QStringLiteral("没有管材“%1”").arg(d.D_管道材质));
        d.D_坡度千分之 = s.number(r, QStringLiteral("slope_permille"), false).value_or(0);
        if (d.D_坡度千分之 < 0)
            s.fail(r, col("slope_permille"), QStringLiteral("坡度不能为负"));
        g.startDepth_m = s.number(r, QStringLiteral("start_depth_m"), false);
        if (g.startDepth_m && *g.startDepth_m <= 0)
            s.fail(r, col("start_depth_m"), QStringLiteral("起点埋深应大于0"));
        if (isDitchName(d.D_管道材质)) {
            d.D_沟底宽_m = s.number(r, QStringLiteral("width_m"), true).value_or(0);
            if (d.D_沟底宽_m <= 0)
                s.fail(r, col("width_m"), QStringLiteral("沟底宽应大于0"));
            d.D_粗糙系数 = s.number(r, QStringLiteral("roughness"), true).value_or(0);
            if (d.D_粗糙系数 <= 0)
                s.fail(r, col("roughness"), QStringLiteral("粗糙系数应大于0"));
            d.D_沟边坡系数 = s.number(r, QStringLiteral("side_slope"), false).value_or(0);
            if (d.D_沟边坡系数 < 0)
                s.fail(r, col("side_slope"), QStringLiteral("边坡系数不能为负"));
        }
        const QString place = s.cell(r, QStringLiteral("place")).toLower();
        if (place == u"footway" || place == u"人行道")
            g.place = CoverPlace::Footway;
        else if (!(place.isEmpty() || place == u"carriageway" || place == u"车行道"))
            s.fail(r, col("place"), QStringLiteral("“%1”应为 carriageway 或 footway").arg(place));
        doc.segments.append(g);
    }
    return doc;
}

NetworkDocument Import(const QString &nodesPath, const QString &segmentsPath, const Options &options)
{
    const auto read = [](const QString &path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw CoreError(QStringLiteral("无法读取文件“%1”：%2").arg(path, f.errorString()));
        return f.readAll();
    };
    return Parse(read(nodesPath), QFileInfo(nodesPath).fileName(), read(segmentsPath), QFileInfo(segmentsPath).fileName(),
                 options);
}

QByteArray NodesText(const NetworkDocument &doc)
{
    QList<QStringList> rows{{QStringLiteral("node"), QStringLiteral("ground_m"), QStringLiteral("kind"), QStringLiteral("x"),
                             QStringLiteral("y")}};
    for (const NetNode &n : doc.nodes)
        rows.append({n.label, opt(n.ground_m), n.kind == NodeKind::Outfall ? QStringLiteral("outfall") : QStringLiteral("manhole"),
                     opt(n.x_m), opt(n.y_m)});
    return compose(rows);
}

QByteArray SegmentsText(const NetworkDocument &doc)
{
    QList<QStringList> rows{QStringLiteral("segment,from,to,length_m,area_ha,psi,P,extra_ls,material,slope_permille,"
                                           "start_depth_m,width_m,side_slope,roughness,place")
                                .split(u',')};
    for (const NetSegment &g : doc.segments) {
        const TDetailCalcData &d = g.data;
        const bool ditch = isDitchName(d.D_管道材质);
        rows.append({g.label, g.from, g.to, NumberText::G(d.D_管段长度_m), NumberText::G(d.D_本段汇水面积_ha),
                     NumberText::G(d.D_径流系数), NumberText::G(d.D_重现期_y), NumberText::G(d.D_附加流量_ls), d.D_管道材质,
                     NumberText::G(d.D_坡度千分之), opt(g.startDepth_m), ditch ? NumberText::G(d.D_沟底宽_m) : QString(),
                     ditch ? NumberText::G(d.D_沟边坡系数) : QString(), ditch ? NumberText::G(d.D_粗糙系数) : QString(),
                     g.place == CoverPlace::Footway ? QStringLiteral("footway") : QStringLiteral("carriageway")});
    }
    return compose(rows);
}

} // namespace NetworkCsv
