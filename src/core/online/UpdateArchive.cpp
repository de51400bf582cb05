#include "online/UpdateArchive.h"

#include "base/CoreError.h"
#include "base/TextFile.h"
#include "online/UpdatePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <zip.h>

#include <memory>

namespace {

const QString kUnreadable = QStringLiteral("升级包无法解压：");

struct ArchiveCloser {
    void operator()(zip_t *za) const { zip_discard(za); }
};

// Entry names are UTF-8 in archives that say so; older Chinese tools write GBK.
QString entryName(const char *raw)
{
    const QByteArray bytes(raw);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return TextFile::fromGbk(bytes);
}

// No step of the way from folder to the target may be a link: a link left in the
// folder would carry the file elsewhere.
bool passesLinks(const QString &folder, const QString &relative)
{
    QString at = folder;
    for (const QString &step : relative.split(u'/')) {
        at = QDir(at).filePath(step);
        if (QFileInfo(at).isSymLink())
            return false;
    }
    return !QFileInfo(folder).isSymLink();
}

} // namespace

namespace UpdateArchive {

QStringList Extract(const QString &zipPath, const QString &folder)
{
    int code = 0;
    std::unique_ptr<zip_t, ArchiveCloser> za(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw CoreError(kUnreadable + reason);
    }

    // Every name is checked before the first byte is written.
    struct Entry {
        zip_uint64_t index;
        QString relative;
        bool folder;
        bool executable;
    };
    QList<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(za.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw)
            throw CoreError(kUnreadable + QString::fromLocal8Bit(zip_strerror(za.get())));
        const QString name = entryName(raw);
        const QString relative = UpdatePath::Checked(name, QStringLiteral("升级包中的文件"));
        if (relative.isEmpty())
            continue;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(za.get(), zip_uint64_t(i), 0, &system, &attributes);
        const bool unix = system == ZIP_OPSYS_UNIX;
        const bool executable = unix && ((attributes >> 16) & 0100);
        const bool isFolder = name.endsWith(u'/') || name.endsWith(u'\\');
        entries.append({zip_uint64_t(i), relative, isFolder, executable});
    }

    const QDir root(folder);
    if (!root.mkpath(QStringLiteral(".")))
        throw CoreError(kUnreadable + QStringLiteral("无法建立文件夹“%1”").arg(QDir::toNativeSeparators(folder)));
    QStringList written;
    for (const Entry &entry : entries) {
        const QString target = root.filePath(entry.relative);
        if (!passesLinks(folder, entry.relative))
            throw CoreError(kUnreadable + QStringLiteral("“%1”经过一个链接").arg(entry.relative));
        if (entry.folder) {
            root.mkpath(entry.relative);
            continue;
        }
        root.mkpath(QFileInfo(entry.relative).path());
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), entry.index, 0, &st) != 0)
            throw CoreError(kUnreadable + QString::fromLocal8Bit(zip_strerror(za.get())));
        zip_file_t *file = zip_fopen_index(za.get(), entry.index, 0);
        if (!file)
            throw CoreError(kUnreadable + QString::fromLocal8Bit(zip_strerror(za.get())));
        QFile out(target);
        QFile::remove(target);
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(file);
            throw CoreError(kUnreadable + QStringLiteral("无法写入“%1”：%2")
                                              .arg(QDir::toNativeSeparators(target), out.errorString()));
        }
        char buffer[65536];
        zip_uint64_t total = 0;
        while (true) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0) {
                const QString reason = QString::fromLocal8Bit(zip_file_strerror(file));
                zip_fclose(file);
                throw CoreError(kUnreadable + reason);
            }
            if (n == 0)
                break;
            if (out.write(buffer, n) != n) {
                zip_fclose(file);
                throw CoreError(kUnreadable + QStringLiteral("无法写入“%1”：%2")
                                                  .arg(QDir::toNativeSeparators(target), out.errorString()));
            }
            total += zip_uint64_t(n);
        }
        zip_fclose(file);
        if (!out.flush() || ((st.valid & ZIP_STAT_SIZE) && total != st.size))
            throw CoreError(kUnreadable + QStringLiteral("“%1”不完整").arg(entry.relative));
        out.close();
        if (entry.executable)
            out.setPermissions(out.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        written << entry.relative;
    }
    return written;
}

} // namespace UpdateArchive
