#include "base/ZipWriter.h"

#include "base/CoreError.h"
#include "base/SafeSave.h"

#include <zip.h>

namespace ZipWriter {

namespace {
const QString kWriteFailed = QStringLiteral("无法生成压缩包：");
}

QByteArray Write(const QList<Entry> &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) {
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw CoreError(kWriteFailed + reason);
    }
    zip_source_keep(buffer); // read after the archive is closed
    zip_t *za = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!za) {
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        zip_source_free(buffer);
        throw CoreError(kWriteFailed + reason);
    }
    zip_error_fini(&error);
    const auto fail = [&](const QString &reason) {
        zip_discard(za);
        zip_source_free(buffer);
        throw CoreError(kWriteFailed + reason);
    };

    for (const Entry &entry : entries) {
        // The bytes of `entries` live until the archive is closed.
        zip_source_t *source =
            zip_source_buffer(za, entry.content.constData(), zip_uint64_t(entry.content.size()), 0);
        if (!source)
            fail(QString::fromLocal8Bit(zip_strerror(za)));
        const QByteArray name = entry.name.toUtf8();
        const zip_int64_t index = zip_file_add(za, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            fail(QString::fromLocal8Bit(zip_strerror(za)));
        }
        if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
            fail(QString::fromLocal8Bit(zip_strerror(za)));
    }
    if (zip_close(za) != 0)
        fail(QString::fromLocal8Bit(zip_strerror(za)));

    QByteArray bytes;
    bool ok = zip_source_open(buffer) == 0;
    if (ok) {
        zip_stat_t st;
        zip_stat_init(&st);
        ok = zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE);
        if (ok) {
            bytes.resize(qsizetype(st.size));
            ok = zip_source_read(buffer, bytes.data(), st.size) == zip_int64_t(st.size);
        }
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    if (!ok)
        throw CoreError(kWriteFailed + QStringLiteral("读取失败"));
    return bytes;
}

void WriteFile(const QString &path, const QList<Entry> &entries)
{
    SafeSave::write(path, Write(entries));
}

} // namespace ZipWriter
