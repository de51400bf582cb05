#include "export/ZipPackage.h"

#include "base/CoreError.h"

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
const QString kWriteFailed = QStringLiteral("无法生成压缩包：");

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
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        fail(kWriteFailed, &error);
    zip_source_keep(buffer); // it outlives the archive: the bytes are read from it after closing
    zip_t *za = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!za) {
        zip_source_free(buffer);
        fail(kWriteFailed, &error);
    }
    zip_error_fini(&error);
    const auto failWithBuffer = [&](zip_t *archive) {
        const QString reason = QString::fromLocal8Bit(zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(buffer);
        throw CoreError(kWriteFailed + reason);
    };

    for (const auto &[name, content] : entries) {
        // The entry reads the bytes of `entries`, which live until the archive is closed.
        zip_source_t *source = zip_source_buffer(za, content.constData(), zip_uint64_t(content.size()), 0);
        if (!source)
            failWithBuffer(za);
        const QByteArray utf8 = name.toUtf8();
        const zip_int64_t index = zip_file_add(za, utf8.constData(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(source);
            failWithBuffer(za);
        }
        if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
            failWithBuffer(za);
    }
    if (zip_close(za) != 0)
        failWithBuffer(za);

    QByteArray bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_open(buffer) != 0) {
        zip_source_free(buffer);
        throw CoreError(kWriteFailed + QStringLiteral("读取失败"));
    }
    bool ok = zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE);
    if (ok) {
        bytes.resize(qsizetype(st.size));
        ok = zip_source_read(buffer, bytes.data(), st.size) == zip_int64_t(st.size);
    }
    zip_source_close(buffer);
    zip_source_free(buffer);
    if (!ok)
        throw CoreError(kWriteFailed + QStringLiteral("读取失败"));
    return bytes;
}
