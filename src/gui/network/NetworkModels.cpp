#include "gui/network/NetworkModels.h"

#include "base/NumberText.h"
#include "calc/CalcInputs.h"
#include "gui/network/NetworkEditor.h"
#include "netdesign/DesignTable.h"

#include <QBrush>
#include <QColor>

namespace {

// The result columns of the design table shown after the inputs.
const QList<int> &resultColumns()
{
    static const QList<int> c = {5, 7, 8, 9, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
    return c;
}

QString opt(const std::optional<double> &v, int decimals) { return v ? FormatDecimals(decimals, *v) : QString(); }

// A typed number: empty gives nullopt when allowed; ok false on anything else.
std::optional<double> parse(const QString &text, bool *ok)
{
    *ok = true;
    if (text.trimmed().isEmpty())
        return std::nullopt;
    double v = 0;
    // Full-width digits and points, as a Chinese input method in full-width mode types them.
    *ok = NumberText::TryParse(AsciiNumberText(text), &v);
    return v;
}

bool badLabel(const QString &label) { return label.isEmpty() || label.contains(u'|') || label.contains(u'='); }

} // namespace

NetworkTableModel::NetworkTableModel(NetworkEditor *editor, QObject *parent) : QAbstractTableModel(parent), m_editor(editor)
{
    connect(editor, &NetworkEditor::recalculated, this, &NetworkTableModel::reset);
}

void NetworkTableModel::reset()
{
    beginResetModel();
    endResetModel();
}

// ---- segments

SegmentTableModel::SegmentTableModel(NetworkEditor *editor, QObject *parent) : NetworkTableModel(editor, parent) {}

void SegmentTableModel::reset()
{
    m_rows.clear();
    NetworkTableModel::reset();
}

int SegmentTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_editor->document().segments.size());
}

int SegmentTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : InputCount + int(resultColumns().size());
}

QVariant SegmentTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Vertical)
        return section + 1;
    static const QStringList inputs = {QStringLiteral("管段"),     QStringLiteral("起点"),      QStringLiteral("终点"),
                                       QStringLiteral("管长m"),    QStringLiteral("本段面积ha"), QStringLiteral("径流系数"),
                                       QStringLiteral("重现期P"),  QStringLiteral("附加流量L/s"), QStringLiteral("管材"),
                                       QStringLiteral("坡度‰"),    QStringLiteral("起点埋深m"), QStringLiteral("覆土位置")};
    if (section < InputCount)
        return inputs.at(section);
    return DesignTable::Columns().value(resultColumns().value(section - InputCount));
}

Qt::ItemFlags NetworkTableModel::cellFlags(bool editable)
{
    return editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

Qt::ItemFlags SegmentTableModel::flags(const QModelIndex &index) const
{
    return cellFlags(index.column() < InputCount);
}

QVariant SegmentTableModel::data(const QModelIndex &index, int role) const
{
    const NetworkDocument &doc = m_editor->document();
    const int r = index.row(), c = index.column();
    if (r < 0 || r >= doc.segments.size())
        return {};
    const NetSegment &g = doc.segments.at(r);
    const NetworkDesignResult &res = m_editor->result();
    const bool computed = r < res.segments.size() && res.segments.at(r).computed;
    if (role == Qt::BackgroundRole) {
        if (c >= InputCount && r < res.segments.size() && !computed)
            return QBrush(QColor(255, 220, 220));
        if (c < InputCount)
            return {};
        return QBrush(QColor(245, 245, 245));
    }
    if (role == Qt::ToolTipRole && r < res.segments.size() && !computed)
        return res.segments.at(r).error;
    if (role == Qt::TextAlignmentRole)
        return c == Label || c == From || c == To || c == Material || c == Place || c == InputCount + 17
                   ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                   : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const TDetailCalcData &d = g.data;
    const bool edit = role == Qt::EditRole;
    switch (c) {
    case Label: return edit ? g.label : doc.segmentName(r);
    case From: return g.from;
    case To: return g.to;
    case Length: return edit ? NumberText::G(d.D_管段长度_m) : FormatDecimals(2, d.D_管段长度_m);
    case Area: return edit ? NumberText::G(d.D_本段汇水面积_ha) : FormatDecimals(4, d.D_本段汇水面积_ha);
    case Psi: return edit ? NumberText::G(d.D_径流系数) : FormatDecimals(2, d.D_径流系数);
    case Period: return NumberText::G(d.D_重现期_y);
    case Extra: return edit ? NumberText::G(d.D_附加流量_ls) : FormatDecimals(2, d.D_附加流量_ls);
    case Material: return d.D_管道材质;
    case Slope:
        if (d.D_坡度千分之 == 0 && !edit)
            return QStringLiteral("默认");
        return edit ? NumberText::G(d.D_坡度千分之) : FormatDecimals(3, d.D_坡度千分之);
    case StartDepth: return opt(g.startDepth_m, 2);
    case Place: return g.place == CoverPlace::Footway ? QStringLiteral("人行道") : QStringLiteral("车行道");
    default: break;
    }
    if (r >= res.segments.size())
        return {};
    auto it = m_rows.constFind(r);
    if (it == m_rows.cend())
        it = m_rows.insert(r, DesignTable::Row(doc, res, r));
    return it->value(resultColumns().value(c - InputCount));
}

bool SegmentTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() >= InputCount)
        return false;
    const int r = index.row(), c = index.column();
    const QString text = value.toString().trimmed();
    if (text == data(index, Qt::EditRole).toString())
        return true; // unchanged: no step to undo
    const NetworkDocument &doc = m_editor->document();
    QString refused;
    bool ok = true;
    const std::optional<double> number = parse(text, &ok);
    auto needNumber = [&](double lo, double hi, bool loOpen, const QString &what) {
        if (!ok) {
            refused = QStringLiteral("%1数值有误：“%2”不是数字").arg(what, text);
            return false;
        }
        if (!number || *number < lo || *number > hi || (loOpen && *number == lo)) {
            refused = QStringLiteral("%1数值有误：应%2%3且不大于%4").arg(what, loOpen ? QStringLiteral("大于") : QStringLiteral("不小于"),
                                                                     NumberText::G(lo), NumberText::G(hi));
            return false;
        }
        return true;
    };
    std::function<void(NetSegment &)> change;
    switch (c) {
    case Label:
        if (text.contains(u'|') || text.contains(u'='))
            refused = QStringLiteral("管段编号不能含有“|”或“=”");
        else
            change = [text](NetSegment &g) { g.label = text; };
        break;
    case From:
    case To:
        if (doc.nodeIndex(text) < 0)
            refused = QStringLiteral("没有检查井“%1”：请先在检查井表中添加").arg(text);
        else
            change = [text, c](NetSegment &g) { (c == From ? g.from : g.to) = text; };
        break;
    case Length:
        if (needNumber(0, 10000, false, QStringLiteral("管长")))
            change = [v = *number](NetSegment &g) { g.data.D_管段长度_m = v; };
        break;
    case Area:
        if (needNumber(0, 1e6, false, QStringLiteral("本段面积")))
            change = [v = *number](NetSegment &g) { g.data.D_本段汇水面积_ha = v; };
        break;
    case Psi:
        if (needNumber(0, 1, true, QStringLiteral("径流系数")))
            change = [v = *number](NetSegment &g) { g.data.D_径流系数 = v; };
        break;
    case Period:
        if (needNumber(0, 1000, true, QStringLiteral("重现期")))
            change = [v = *number](NetSegment &g) { g.data.D_重现期_y = v; };
        break;
    case Extra:
        if (needNumber(0, 1e9, false, QStringLiteral("附加流量")))
            change = [v = *number](NetSegment &g) { g.data.D_附加流量_ls = v; };
        break;
    case Material:
        if (text.isEmpty() || text.contains(u'|'))
            refused = QStringLiteral("管材名称有误");
        else
            change = [text](NetSegment &g) { g.data.D_管道材质 = text; };
        break;
    case Slope:
        if (text == u"默认" || text.isEmpty())
            change = [](NetSegment &g) { g.data.D_坡度千分之 = 0; };
        else if (needNumber(0, 1000, false, QStringLiteral("坡度")))
            change = [v = *number](NetSegment &g) { g.data.D_坡度千分之 = v; };
        break;
    case StartDepth:
        if (!ok || (number && *number <= 0))
            refused = QStringLiteral("起点埋深数值有误：应大于0，或留空按最小覆土");
        else
            change = [v = number](NetSegment &g) { g.startDepth_m = v; };
        break;
    case Place:
        if (text == u"人行道" || text == u"footway")
            change = [](NetSegment &g) { g.place = CoverPlace::Footway; };
        else if (text == u"车行道" || text == u"carriageway")
            change = [](NetSegment &g) { g.place = CoverPlace::Carriageway; };
        else
            refused = QStringLiteral("覆土位置应为“车行道”或“人行道”");
        break;
    default: break;
    }
    if (!refused.isEmpty() || !change) {
        Q_EMIT editRefused(refused);
        return false;
    }
    m_editor->edit(QStringLiteral("修改管段%1的%2").arg(doc.segmentName(r), headerData(c, Qt::Horizontal).toString()),
                   [r, change](NetworkDocument &d) { change(d.segments[r]); });
    return true;
}

// ---- nodes

NodeTableModel::NodeTableModel(NetworkEditor *editor, QObject *parent) : NetworkTableModel(editor, parent) {}

int NodeTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_editor->document().nodes.size());
}

int NodeTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : Count; }

QVariant NodeTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Vertical)
        return section + 1;
    static const QStringList h = {QStringLiteral("检查井"), QStringLiteral("地面标高m"), QStringLiteral("类型"),
                                  QStringLiteral("X m"),    QStringLiteral("Y m"),       QStringLiteral("井底标高m"),
                                  QStringLiteral("通向出水口")};
    return h.value(section);
}

Qt::ItemFlags NodeTableModel::flags(const QModelIndex &index) const
{
    return cellFlags(index.column() < Invert);
}

QVariant NodeTableModel::data(const QModelIndex &index, int role) const
{
    const NetworkDocument &doc = m_editor->document();
    const int r = index.row();
    if (role == Qt::TextAlignmentRole)
        return index.column() == Label || index.column() == Kind || index.column() == Connected
                   ? QVariant(int(Qt::AlignLeft | Qt::AlignVCenter))
                   : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    if (r < 0 || r >= doc.nodes.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const NetNode &n = doc.nodes.at(r);
    const NetworkDesignResult &res = m_editor->result();
    switch (index.column()) {
    case Label: return n.label;
    case Ground: return role == Qt::EditRole ? (n.ground_m ? NumberText::G(*n.ground_m) : QString()) : opt(n.ground_m, 3);
    case Kind: return n.kind == NodeKind::Outfall ? QStringLiteral("出水口") : QStringLiteral("检查井");
    case X: return role == Qt::EditRole ? (n.x_m ? NumberText::G(*n.x_m) : QString()) : opt(n.x_m, 3);
    case Y: return role == Qt::EditRole ? (n.y_m ? NumberText::G(*n.y_m) : QString()) : opt(n.y_m, 3);
    case Invert:
        return r < res.nodes.size() && res.nodes.at(r).hasInvert ? FormatDecimals(3, res.nodes.at(r).invert_m) : QString();
    case Connected:
        return r < res.nodes.size() ? (res.nodes.at(r).connected ? QStringLiteral("是") : QStringLiteral("否")) : QString();
    default: return {};
    }
}

bool NodeTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() >= Invert)
        return false;
    const int r = index.row(), c = index.column();
    const QString text = value.toString().trimmed();
    if (text == data(index, Qt::EditRole).toString())
        return true; // unchanged: no step to undo
    const NetworkDocument &doc = m_editor->document();
    const QString old = doc.nodes.at(r).label;
    QString refused;
    std::function<void(NetworkDocument &)> change;
    bool ok = true;
    const std::optional<double> number = parse(text, &ok);
    switch (c) {
    case Label:
        if (badLabel(text))
            refused = QStringLiteral("检查井编号不能为空，也不能含有“|”或“=”");
        else if (text != old && doc.nodeIndex(text) >= 0)
            refused = QStringLiteral("检查井编号“%1”已经存在").arg(text);
        else
            // A new name is carried into every segment that names the node.
            change = [r, text, old](NetworkDocument &d) {
                d.nodes[r].label = text;
                for (NetSegment &g : d.segments) {
                    if (g.from == old)
                        g.from = text;
                    if (g.to == old)
                        g.to = text;
                }
            };
        break;
    case Ground:
    case X:
    case Y:
        if (!ok)
            refused = QStringLiteral("“%1”不是有效的数值").arg(text);
        else
            change = [r, c, number](NetworkDocument &d) {
                (c == Ground ? d.nodes[r].ground_m : c == X ? d.nodes[r].x_m : d.nodes[r].y_m) = number;
            };
        break;
    case Kind:
        if (text == u"出水口" || text == u"outfall")
            change = [r](NetworkDocument &d) { d.nodes[r].kind = NodeKind::Outfall; };
        else if (text == u"检查井" || text == u"manhole")
            change = [r](NetworkDocument &d) { d.nodes[r].kind = NodeKind::Manhole; };
        else
            refused = QStringLiteral("类型应为“检查井”或“出水口”");
        break;
    default: break;
    }
    if (!change) {
        Q_EMIT editRefused(refused);
        return false;
    }
    m_editor->edit(QStringLiteral("修改检查井%1的%2").arg(old, headerData(c, Qt::Horizontal).toString()), change);
    return true;
}

// ---- rules

RuleTableModel::RuleTableModel(NetworkEditor *editor, QObject *parent) : NetworkTableModel(editor, parent) {}

int RuleTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(RuleDescriptions().size());
}

int RuleTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 4; }

QVariant RuleTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole || o != Qt::Horizontal)
        return {};
    static const QStringList h = {QStringLiteral("规则"), QStringLiteral("条文"), QStringLiteral("取值"), QStringLiteral("单位")};
    return h.value(section);
}

Qt::ItemFlags RuleTableModel::flags(const QModelIndex &index) const
{
    return cellFlags(index.column() == 2);
}

QVariant RuleTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const RuleDescription &d = RuleDescriptions().at(index.row());
    switch (index.column()) {
    case 0: return d.name;
    case 1: return d.clause;
    case 2: {
        double v = 0;
        RuleValue(m_editor->document().rules, d.key, &v);
        if (d.unit == u"开/关")
            return v != 0 ? QStringLiteral("开") : QStringLiteral("关");
        return NumberText::G(v);
    }
    case 3: return d.unit;
    default: return {};
    }
}

bool RuleTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || index.column() != 2)
        return false;
    const RuleDescription &d = RuleDescriptions().at(index.row());
    const QString text = value.toString().trimmed();
    if (text == data(index, Qt::EditRole).toString())
        return true; // unchanged: no step to undo
    double v = 0;
    if (d.unit == u"开/关") {
        if (text == u"开" || text == u"1")
            v = 1;
        else if (text == u"关" || text == u"0")
            v = 0;
        else {
            Q_EMIT editRefused(QStringLiteral("“%1”应为“开”或“关”").arg(d.name));
            return false;
        }
    } else if (!NumberText::TryParse(text, &v) || v < 0) {
        Q_EMIT editRefused(QStringLiteral("“%1”的取值应为不小于0的数值").arg(d.name));
        return false;
    }
    m_editor->edit(QStringLiteral("修改规则：%1").arg(d.name), [key = d.key, v](NetworkDocument &doc) { SetRuleValue(doc.rules, key, v); });
    return true;
}
