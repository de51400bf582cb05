// The answer of the update service. Input: the answer's bytes. Checked: an answer that
// reads has a finite version number, a trimmed address and no note holding the end
// mark; comparing it with the running version never fails.
#include "FuzzCheck.h"

#include "base/CoreError.h"
#include "online/UpdateAnswer.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body = Fuzz::bytes(data, size);
    SplitUpdateFields(QString::fromUtf8(body));
    UpdateAnswer a;
    try {
        a = ParseUpdateAnswer(body);
    } catch (const CoreError &e) {
        FUZZ_CHECK(!e.message().isEmpty(), QStringLiteral("an error without a message"));
        return 0;
    }
    FUZZ_CHECK(std::isfinite(a.versionNumber), a.version);
    FUZZ_CHECK(a.archiveUrl == a.archiveUrl.trimmed(), a.archiveUrl);
    FUZZ_CHECK(a.version == a.version.trimmed(), a.version);
    for (const QString &note : a.notes)
        FUZZ_CHECK(!note.contains(QStringLiteral("@@@@")), note);
    a.isNewerThan(QStringLiteral("2.31"));
    a.isNewerThan(a.version);
    FUZZ_CHECK(!a.isNewerThan(a.version), QStringLiteral("newer than itself: ") + a.version);
    return 0;
}
