#include "export/ZipPackage.h"

#include "base/CoreError.h"
#include "base/ZipWriter.h"

#include <zip.h>

namespace {

[[noreturn]] void fail(const QString &what, zip_error_t *error)
{
    const QString reason = QString::fromLocal8Bit(zip_error_strerror(error));
    zip_error_fini(error);
    throw CoreError(what + reason);
}

[[noreturn]] void fail(const QString &what, zip_t *archive)
{
    const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
    zip_discard(archive);
    throw CoreError(what + reason);
}

const QString kReadFailed = QStringLiteral("无法读取压缩包：");

} // namespace

ZipEntries ReadZip(const QByteArray &archive)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    if (!source)
        fail(kReadFailed, &error);
    zip_t *za = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!za) {
        zip_source_free(source);
        fail(kReadFailed, &error);
    }
    zip_error_fini(&error);

    ZipEntries entries;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE))
            fail(kReadFailed, za);
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(u'/'))
            continue; // a folder
        if (st.size > zip_uint64_t(64) * 1024 * 1024) {
            zip_discard(za);
            throw CoreError(kReadFailed + QStringLiteral("“%1”过大").arg(name));
        }
        QByteArray content(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(za, zip_uint64_t(i), 0);
        if (!file)
            fail(kReadFailed, za);
        const zip_int64_t n = zip_fread(file, content.data(), st.size);
        zip_fclose(file);
        if (n < 0 || zip_uint64_t(n) != st.size)
            fail(kReadFailed, za);
        entries.append({name, content});
    }
    zip_discard(za);
    return entries;
}

QByteArray WriteZip(const ZipEntries &entries)
{
    QList<ZipWriter::Entry> files;
    files.reserve(entries.size());
    for (const auto &[name, content] : entries)
        files.append({name, content});
    return ZipWriter::Write(files);
}
