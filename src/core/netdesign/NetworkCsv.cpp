#include "netdesign/NetworkCsv.h"

#include "base/CoreError.h"
#include "base/Csv.h"
#include "base/NumberText.h"
#include "base/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QVarLengthArray>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace NetworkCsv {

namespace {

bool isDitchName(const QString &name)
{
    for (const char16_t *kind : {u"矩形明沟", u"梯形明沟", u"矩形暗沟", u"梯形暗沟"})
        if (name.contains(QStringView(kind)))
            return true;
    return false;
}

// One CSV table read row by row: its header columns, then each row's fields as places
// in the file's text (or, for a line with quotes, in its decoded fields): no string per
// field and no list of all fields in a file of 10 000 rows.
class Table {
public:
    Table(const QByteArray &bytes, const QString &name, const QStringList &required, const QStringList &optional);

    // Moves to the next row with data; false at the end. Throws CoreError for a row that
    // cannot be read (a quote not closed, more cells than the header).
    bool next();
    int line() const { return m_line; } // the row's line in the file (from 1)
    qsizetype rowsLeftAtMost() const { return m_file.lines.size() - m_next; }

    [[noreturn]] void fail(int col, const QString &what) const
    {
        if (col >= 0)
            throw CoreError(QStringLiteral("文件“%1”第%2行第%3列（%4）：%5")
                                .arg(m_name)
                                .arg(m_line)
                                .arg(col + 1)
                                .arg(m_header.at(col), what));
        throw CoreError(QStringLiteral("文件“%1”第%2行：%3").arg(m_name).arg(m_line).arg(what));
    }
    int col(QLatin1StringView key) const { return m_column.value(QString(key), -1); }
    QStringView cellView(int c) const { return c >= 0 && c < m_fields.size() ? field(c).trimmed() : QStringView(); }
    QString cell(int c) const { return cellView(c).toString(); }
    // A number; empty gives nothing, or an error when required.
    std::optional<double> number(int c, QLatin1StringView key, bool required) const
    {
        const QStringView t = cellView(c);
        if (t.isEmpty()) {
            if (required && c < 0)
                fail(-1, QStringLiteral("缺少列“%1”").arg(key));
            if (required)
                fail(c, QStringLiteral("缺少数值"));
            return std::nullopt;
        }
        double v = 0;
        if (!NumberText::TryParse(t, &v) || !std::isfinite(v))
            fail(c, QStringLiteral("“%1”不是有效的数值").arg(t));
        return v;
    }

private:
    QStringView field(qsizetype c) const
    {
        return QStringView(m_inDecoded ? m_decoded : m_file.text).sliced(m_fields.at(c).first, m_fields.at(c).second);
    }

    QString m_name;
    QStringList m_header;
    QHash<QString, int> m_column;
    TextFile::Lines m_file;
    qsizetype m_next = 0; // the next line to read
    int m_line = 0;
    bool m_inDecoded = false;
    QString m_decoded; // the current line's fields decoded, laid end to end
    QVarLengthArray<std::pair<qsizetype, qsizetype>, 24> m_fields; // the current row's fields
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

Table::Table(const QByteArray &bytes, const QString &name, const QStringList &required, const QStringList &optional)
    : m_name(name), m_file(TextFile::parseLines(bytes))
{
    for (; m_next < m_file.lines.size(); ++m_next) {
        const QStringView line = m_file.line(m_next);
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype i = m_next++;
        bool ok = true;
        const QStringList fields = splitLine(line.toString(), &ok);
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
            if (m_column.contains(key))
                throw CoreError(QStringLiteral("文件“%1”第%2行第%3列：列名“%4”重复").arg(name).arg(i + 1).arg(c + 1).arg(key));
            m_column.insert(key, int(c));
            m_header.append(fields.at(c).trimmed());
        }
        for (const QString &key : required)
            if (!m_column.contains(key))
                throw CoreError(QStringLiteral("文件“%1”第%2行：缺少列“%3”（表头应为 %4）")
                                    .arg(name)
                                    .arg(i + 1)
                                    .arg(key, required.join(u',')));
        return;
    }
    throw CoreError(QStringLiteral("文件“%1”是空的：第1行应为表头 %2").arg(name, required.join(u',')));
}

bool Table::next()
{
    for (; m_next < m_file.lines.size(); ++m_next) {
        const auto [lineStart, lineLength] = m_file.lines.at(m_next);
        const QStringView line = QStringView(m_file.text).sliced(lineStart, lineLength);
        if (line.trimmed().isEmpty())
            continue;
        m_line = int(++m_next);
        m_fields.clear();
        // Commas cut a plain line where it stands; a line with quotes is decoded and its
        // fields laid end to end.
        m_inDecoded = line.contains(u'"');
        if (!m_inDecoded) {
            qsizetype start = 0;
            for (qsizetype comma = line.indexOf(u','); comma >= 0; comma = line.indexOf(u',', start)) {
                m_fields.append({lineStart + start, comma - start});
                start = comma + 1;
            }
            m_fields.append({lineStart + start, line.size() - start});
        } else {
            bool ok = true;
            const QStringList fields = splitLine(line.toString(), &ok);
            if (!ok)
                fail(-1, QStringLiteral("引号没有闭合"));
            m_decoded.clear();
            for (const QString &f : fields) {
                m_fields.append({m_decoded.size(), f.size()});
                m_decoded += f;
            }
        }
        // Trailing empty cells of a spreadsheet export are harmless.
        while (m_fields.size() > m_header.size() && field(m_fields.size() - 1).trimmed().isEmpty())
            m_fields.removeLast();
        if (m_fields.size() > m_header.size())
            throw CoreError(QStringLiteral("文件“%1”第%2行第%3列：多出的数据“%4”")
                                .arg(m_name)
                                .arg(m_line)
                                .arg(m_header.size() + 1)
                                .arg(field(m_header.size()).trimmed().toString()));
        return true;
    }
    return false;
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
    Table n(nodesBytes, nodesName, {QStringLiteral("node"), QStringLiteral("ground_m"), QStringLiteral("kind")},
            {QStringLiteral("x"), QStringLiteral("y")});
    const int nLabel = n.col("node"_L1), nGround = n.col("ground_m"_L1), nKind = n.col("kind"_L1), nX = n.col("x"_L1),
              nY = n.col("y"_L1);
    QHash<QString, int> seen; // node label → index
    QList<int> nodeLines;
    seen.reserve(n.rowsLeftAtMost());
    doc.nodes.reserve(n.rowsLeftAtMost());
    while (n.next()) {
        NetNode node;
        node.label = n.cell(nLabel);
        if (node.label.isEmpty())
            n.fail(nLabel, QStringLiteral("缺少检查井编号"));
        if (node.label.contains(u'|') || node.label.contains(u'='))
            n.fail(nLabel, QStringLiteral("编号不能含有“|”或“=”"));
        if (const auto it = seen.constFind(node.label); it != seen.cend())
            n.fail(nLabel, QStringLiteral("检查井“%1”已在第%2行出现").arg(node.label).arg(nodeLines.at(*it)));
        seen.insert(node.label, int(doc.nodes.size()));
        nodeLines.append(n.line());
        node.ground_m = n.number(nGround, "ground_m"_L1, false);
        const QString kind = n.cell(nKind).toLower();
        if (kind == u"outfall" || kind == u"出水口")
            node.kind = NodeKind::Outfall;
        else if (kind.isEmpty() || kind == u"manhole" || kind == u"检查井")
            node.kind = NodeKind::Manhole;
        else
            n.fail(nKind, QStringLiteral("“%1”应为 manhole 或 outfall").arg(kind));
        node.x_m = n.number(nX, "x"_L1, false);
        node.y_m = n.number(nY, "y"_L1, false);
        doc.nodes.append(std::move(node));
    }

    Table s(segmentsBytes, segmentsName,
        {QStringLiteral("segment"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("length_m"),
         QStringLiteral("area_ha"), QStringLiteral("psi"), QStringLiteral("p"), QStringLiteral("extra_ls"),
         QStringLiteral("material"), QStringLiteral("slope_permille"), QStringLiteral("start_depth_m")},
        {QStringLiteral("width_m"), QStringLiteral("side_slope"), QStringLiteral("roughness"), QStringLiteral("place")});
    const int cLabel = s.col("segment"_L1), cFrom = s.col("from"_L1), cTo = s.col("to"_L1), cLength = s.col("length_m"_L1),
              cArea = s.col("area_ha"_L1), cPsi = s.col("psi"_L1), cP = s.col("p"_L1), cExtra = s.col("extra_ls"_L1),
              cMaterial = s.col("material"_L1), cSlope = s.col("slope_permille"_L1), cDepth = s.col("start_depth_m"_L1),
              cWidth = s.col("width_m"_L1), cRoughness = s.col("roughness"_L1), cSide = s.col("side_slope"_L1),
              cPlace = s.col("place"_L1);
    const QSet<QString> materials(options.materials.cbegin(), options.materials.cend());
    // By material: its one string (every segment of a material shares it) and whether it
    // is a ditch kind.
    QHash<QString, std::pair<QString, bool>> known;
    doc.segments.reserve(s.rowsLeftAtMost());
    while (s.next()) {
        NetSegment g;
        g.label = s.cell(cLabel);
        if (g.label.contains(u'|') || g.label.contains(u'='))
            s.fail(cLabel, QStringLiteral("编号不能含有“|”或“=”"));
        // The node labels are the nodes' own strings, shared.
        for (const auto &[label, c] : {std::pair<QString *, int>{&g.from, cFrom}, {&g.to, cTo}}) {
            const QString text = s.cell(c);
            if (text.isEmpty())
                s.fail(c, QStringLiteral("缺少检查井编号"));
            const auto node = seen.constFind(text);
            if (node == seen.cend())
                s.fail(c, QStringLiteral("检查井“%1”不在文件“%2”中").arg(text, nodesName));
            *label = doc.nodes.at(*node).label;
        }
        TDetailCalcData &d = g.data;
        d.D_管段长度_m = *s.number(cLength, "length_m"_L1, true);
        if (d.D_管段长度_m < 0 || d.D_管段长度_m > 10000)
            s.fail(cLength, QStringLiteral("管段长度应在0～10000 m之间"));
        d.D_本段汇水面积_ha = s.number(cArea, "area_ha"_L1, false).value_or(0);
        if (d.D_本段汇水面积_ha < 0)
            s.fail(cArea, QStringLiteral("汇水面积不能为负"));
        d.D_径流系数 = *s.number(cPsi, "psi"_L1, true);
        if (!(d.D_径流系数 > 0 && d.D_径流系数 <= 1))
            s.fail(cPsi, QStringLiteral("径流系数应大于0且不大于1"));
        d.D_重现期_y = *s.number(cP, "P"_L1, true);
        if (!(d.D_重现期_y > 0 && d.D_重现期_y <= 1000))
            s.fail(cP, QStringLiteral("重现期应大于0且不大于1000年"));
        d.D_附加流量_ls = s.number(cExtra, "extra_ls"_L1, false).value_or(0);
        if (d.D_附加流量_ls < 0)
            s.fail(cExtra, QStringLiteral("附加流量不能为负"));
        QString material = s.cell(cMaterial);
        if (material.isEmpty())
            material = options.defaultMaterial;
        auto kind = known.constFind(material);
        if (kind == known.cend()) {
            if (material.isEmpty())
                s.fail(cMaterial, QStringLiteral("缺少管材"));
            if (material.contains(u'|'))
                s.fail(cMaterial, QStringLiteral("管材名称不能含有“|”"));
            if (!materials.isEmpty() && !materials.contains(material))
                s.fail(cMaterial, QStringLiteral("没有管材“%1”").arg(material));
            kind = known.insert(material, {material, isDitchName(material)});
        }
        d.D_管道材质 = kind->first;
        d.D_坡度千分之 = s.number(cSlope, "slope_permille"_L1, false).value_or(0);
        if (d.D_坡度千分之 < 0)
            s.fail(cSlope, QStringLiteral("坡度不能为负"));
        g.startDepth_m = s.number(cDepth, "start_depth_m"_L1, false);
        if (g.startDepth_m && *g.startDepth_m <= 0)
            s.fail(cDepth, QStringLiteral("起点埋深应大于0"));
        if (kind->second) {
            d.D_沟底宽_m = s.number(cWidth, "width_m"_L1, true).value_or(0);
            if (d.D_沟底宽_m <= 0)
                s.fail(cWidth, QStringLiteral("沟底宽应大于0"));
            d.D_粗糙系数 = s.number(cRoughness, "roughness"_L1, true).value_or(0);
            if (d.D_粗糙系数 <= 0)
                s.fail(cRoughness, QStringLiteral("粗糙系数应大于0"));
            d.D_沟边坡系数 = s.number(cSide, "side_slope"_L1, false).value_or(0);
            if (d.D_沟边坡系数 < 0)
                s.fail(cSide, QStringLiteral("边坡系数不能为负"));
        }
        const QStringView place = s.cellView(cPlace);
        if (place.compare(u"footway", Qt::CaseInsensitive) == 0 || place == u"人行道")
            g.place = CoverPlace::Footway;
        else if (!(place.isEmpty() || place.compare(u"carriageway", Qt::CaseInsensitive) == 0 || place == u"车行道"))
            s.fail(cPlace, QStringLiteral("“%1”应为 carriageway 或 footway").arg(place.toString().toLower()));
        doc.segments.append(std::move(g));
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
