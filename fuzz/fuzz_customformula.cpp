// The custom formula file, read only. Input: the file's bytes. Checked: every line is
// a formula, a hidden-id line, ignored or one error; place names hold no control
// character; an error quotes the line short, and the summary shows at most eleven lines.
#include "FuzzCheck.h"

#include "base/TextFile.h"
#include "data/CustomFormulaFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TextFile::Content file = TextFile::parse(Fuzz::bytes(data, size));
    const CustomFormulaFile::Content c = CustomFormulaFile::Parse(file.lines, file.encoding);
    FUZZ_CHECK(c.lines == file.lines, QStringLiteral("the lines as stored"));
    FUZZ_CHECK(c.formulas.size() + c.errors.size() <= file.lines.size(),
               QStringLiteral("%1 formulas and %2 errors from %3 lines")
                   .arg(c.formulas.size()).arg(c.errors.size()).arg(file.lines.size()));
    for (const CustomFormulaFile::Line &l : c.formulas) {
        FUZZ_CHECK(l.kind == CustomFormulaFile::Line::Formula, l.error);
        for (const QString &name : {l.province, l.city})
            for (const QChar ch : name)
                FUZZ_CHECK(ch.unicode() >= 0x20 && ch.unicode() != 0x7F, name);
    }
    for (const QString &e : c.errors) {
        FUZZ_CHECK(!e.isEmpty(), QStringLiteral("an empty error"));
        FUZZ_CHECK(e.size() < 400, e.left(200));
    }
    const QString summary = CustomFormulaFile::ErrorSummary(c.errors);
    FUZZ_CHECK(summary.count(u'\n') < 11 + 10 * 2, summary.left(400));
    FUZZ_CHECK(CustomFormulaFile::HiddenIds(file.lines) == c.hiddenIds, QStringLiteral("hidden ids read twice"));
    return 0;
}
