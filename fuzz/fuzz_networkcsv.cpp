// The CSV pair of a network (nodes and segments). Input: the nodes file's bytes up to the
// first byte 0, then the segments file's bytes. Checked: an error names the file; a pair
// that reads has finite numbers within their limits, segments whose nodes are nodes of
// the network, and is written as a pair that reads back the same.
#include "FuzzCheck.h"

#include "base/CoreError.h"
#include "base/NumberText.h"
#include "netdesign/NetworkCsv.h"

#include <cmath>
#include <optional>

namespace {

QString g(double v) { return NumberText::G(v); }
QString g(const std::optional<double> &v) { return v ? NumberText::G(*v) : QStringLiteral("-"); }

// A document as text, its numbers as the files write them.
QString described(const NetworkDocument &doc)
{
    QString out;
    for (const NetNode &n : doc.nodes)
        out += QStringList{n.label, g(n.ground_m), QString::number(int(n.kind)), g(n.x_m), g(n.y_m)}.join(u'|') + u'\n';
    for (const NetSegment &s : doc.segments) {
        const TDetailCalcData &d = s.data;
        out += QStringList{s.label, s.from, s.to, g(d.D_管段长度_m), g(d.D_本段汇水面积_ha), g(d.D_径流系数),
                           g(d.D_重现期_y), g(d.D_附加流量_ls), d.D_管道材质, g(d.D_坡度千分之), g(s.startDepth_m),
                           g(d.D_沟底宽_m), g(d.D_沟边坡系数), g(d.D_粗糙系数), QString::number(int(s.place))}
                   .join(u'|') +
               u'\n';
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray all = Fuzz::bytes(data, size);
    const qsizetype cut = all.indexOf('\0');
    const QByteArray nodes = cut < 0 ? all : all.left(cut);
    const QByteArray segments = cut < 0 ? QByteArray() : all.mid(cut + 1);
    NetworkCsv::Options options;
    options.defaultMaterial = QStringLiteral("HDPE双壁波纹管");
    NetworkDocument doc;
    try {
        doc = NetworkCsv::Parse(nodes, QStringLiteral("N.csv"), segments, QStringLiteral("S.csv"), options);
    } catch (const CoreError &e) {
        FUZZ_CHECK(e.message().startsWith(QStringLiteral("文件“N.csv”")) ||
                       e.message().startsWith(QStringLiteral("文件“S.csv”")),
                   e.message());
        return 0;
    }
    for (const NetSegment &s : doc.segments) {
        const TDetailCalcData &d = s.data;
        FUZZ_CHECK(doc.nodeIndex(s.from) >= 0 && doc.nodeIndex(s.to) >= 0, s.from + u' ' + s.to);
        FUZZ_CHECK(d.D_管段长度_m >= 0 && d.D_管段长度_m <= 10000, g(d.D_管段长度_m));
        FUZZ_CHECK(d.D_径流系数 > 0 && d.D_径流系数 <= 1, g(d.D_径流系数));
        FUZZ_CHECK(d.D_重现期_y > 0 && d.D_重现期_y <= 1000, g(d.D_重现期_y));
        for (const double v : {d.D_本段汇水面积_ha, d.D_附加流量_ls, d.D_坡度千分之, d.D_沟底宽_m, d.D_沟边坡系数, d.D_粗糙系数})
            FUZZ_CHECK(std::isfinite(v) && v >= 0, g(v));
        FUZZ_CHECK(!d.D_管道材质.isEmpty(), s.label);
    }
    // A text decoded from UTF-16 may hold a lone half of a surrogate pair, which no UTF-8
    // file can carry; the round trip is checked for the other texts.
    const QString before = described(doc);
    for (const QChar c : before)
        if (c.isSurrogate())
            return 0;
    NetworkDocument again;
    try {
        again = NetworkCsv::Parse(NetworkCsv::NodesText(doc), QStringLiteral("N.csv"), NetworkCsv::SegmentsText(doc),
                                  QStringLiteral("S.csv"), options);
    } catch (const CoreError &e) {
        Fuzz::fail(__FILE__, __LINE__, "the written pair reads back", e.message() + u'\n' + before);
    }
    FUZZ_CHECK(described(again) == before, before + QStringLiteral("\n---\n") + described(again));
    return 0;
}
