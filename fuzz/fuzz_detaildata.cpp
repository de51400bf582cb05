// The detailed-calculation data file, versions 1.00, 1.10 and 1.20. Input: the file's
// bytes. Checked: a file that reads is written as 1.20 and reads back the same, and
// every number of a segment read is finite.
#include "FuzzCheck.h"

#include "base/CoreError.h"
#include "base/TextFile.h"
#include "data/DetailDataFile.h"

#include <cmath>

// Each input is a whole data file; a failed check aborts, and any other return counts as passing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TextFile::Content file = TextFile::parse(Fuzz::bytes(data, size));
    try {
        // A CoreError from the upgrade is not a failure: parsing is tried on the same lines
        // whatever the upgrade does.
        DetailDataFile::Upgrade(file.lines);
    } catch (const CoreError &) {
    }
    DetailDataFile::Content content;
    try {
        content = DetailDataFile::Parse(file.lines);
    } catch (const CoreError &e) {
        // A file that does not read must at least say why; an empty message aborts the run.
        FUZZ_CHECK(!e.message().isEmpty(), QStringLiteral("an error without a message"));
        return 0;
    }
    for (const TDetailCalcData &s : content.segments) {
        // Each of these fields of a segment read must be finite, and the report shows the segment
        // as text.
        for (const double v : {s.D_管段长度_m, s.D_本段汇水面积_ha, s.D_转输汇水面积_ha, s.D_重现期_y,
                               s.D_汇流时间_min, s.D_管内时间_min, s.D_暴雨强度_lsha, s.D_径流系数,
                               s.D_平均径流系数, s.D_单位流量lsha, s.D_附加流量_ls, s.D_设计流量_ls,
                               s.D_粗糙系数, s.D_沟底宽_m, s.D_沟深度_m, s.D_沟边坡系数, s.D_管径mm,
                               s.D_内径mm, s.D_坡度千分之, s.D_流速_ms, s.D_排水能力_ls, s.D_管道坡降_m})
            FUZZ_CHECK(std::isfinite(v), DetailDataFile::SegmentToText(s));
    }
    const QStringList written = DetailDataFile::ToLines(content);
    DetailDataFile::Content again;
    try {
        again = DetailDataFile::Parse(written);
    } catch (const CoreError &e) {
        Fuzz::fail(__FILE__, __LINE__, "a written file reads", e.message() + u'\n' + written.join(u'\n'));
    }
    // The round trip is judged on written text: parsing the 1.20 lines and writing them again must
    // give the same lines.
    FUZZ_CHECK(DetailDataFile::ToLines(again) == written,
               written.join(u'\n') + QStringLiteral("\n---\n") + DetailDataFile::ToLines(again).join(u'\n'));
    return 0;
}
