// The install list of an update. Input: the list's bytes. Checked: every line the path
// rule accepts stays inside the program folder (no absolute path, drive letter or
// climb out), and the rule's two questions agree.
#include "FuzzCheck.h"

#include "base/CoreError.h"
#include "online/UpdateInstall.h"
#include "online/UpdatePath.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList lines = UpdateInstall::ReadList(Fuzz::bytes(data, size));
    const QString folder = QStringLiteral("/program/folder");
    for (const QString &line : lines) {
        FUZZ_CHECK(!line.trimmed().isEmpty(), QStringLiteral("a blank line listed"));
        QString checked;
        bool accepted = true;
        try {
            checked = UpdatePath::Checked(line, QStringLiteral("安装清单"));
        } catch (const CoreError &e) {
            accepted = false;
            FUZZ_CHECK(!e.message().isEmpty(), line);
        }
        FUZZ_CHECK(accepted == UpdatePath::IsInside(line), line);
        if (!accepted || checked.isEmpty())
            continue;
        FUZZ_CHECK(!checked.startsWith(u'/') && !checked.contains(u':') && !checked.contains(u'\\'),
                   line + QStringLiteral(" → ") + checked);
        for (const QString &step : checked.split(u'/'))
            FUZZ_CHECK(step != u".." && step != u"." && !step.isEmpty(), line + QStringLiteral(" → ") + checked);
        const QString full = QDir::cleanPath(folder + u'/' + checked);
        FUZZ_CHECK(full.startsWith(folder + u'/'), line + QStringLiteral(" → ") + full);
    }
    return 0;
}
