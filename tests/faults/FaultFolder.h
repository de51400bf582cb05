#pragma once
// A folder whose disk fails the writes of the test: full (no byte more fits) or
// read-only. Where the test may mount (as root), the folder is a small tmpfs of its own,
// filled to the last byte or remounted read-only, so the writer meets the real ENOSPC
// and EROFS. Elsewhere a full disk is a file-size limit on this process and its
// children (EFBIG), and a read-only folder one without write permission.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

class FaultFolder {
public:
    enum Fault { FullDisk, ReadOnly };

    explicit FaultFolder(Fault fault) : m_fault(fault)
    {
        m_mounted = ::geteuid() == 0
            && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, "size=256k") == 0;
    }
    ~FaultFolder()
    {
        disarm();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FaultFolder(const FaultFolder &) = delete;
    FaultFolder &operator=(const FaultFolder &) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    // How the fault is made, for the test's messages.
    QString how() const
    {
        if (m_fault == FullDisk)
            return m_mounted ? QStringLiteral("full tmpfs") : QStringLiteral("file-size limit");
        return m_mounted ? QStringLiteral("read-only tmpfs") : QStringLiteral("folder without write permission");
    }
    // Whether the fault can be made here (a read-only folder stays writable for root
    // without a mount of its own).
    bool possible() const { return m_fault == FullDisk || m_mounted || ::geteuid() != 0; }

    bool place(const QString &name, const QByteArray &bytes) const
    {
        QFile f(filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
    }

    // From here on writes fail.
    bool arm()
    {
        const QByteArray dir = QFile::encodeName(m_dir.path());
        if (m_fault == FullDisk && m_mounted) {
            // Fill what is left, down to the last byte.
            QFile filler(filePath(QStringLiteral(".filler")));
            if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                return false;
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size()) {
            }
            while (filler.write("x", 1) == 1) {
            }
            m_armed = true;
            return true;
        }
        if (m_fault == FullDisk) {
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &m_oldLimit);
            rlimit small = m_oldLimit;
            small.rlim_cur = 0;
            m_armed = setrlimit(RLIMIT_FSIZE, &small) == 0;
            return m_armed;
        }
        if (m_mounted)
            m_armed = ::mount(nullptr, dir.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        else
            m_armed = QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        return m_armed;
    }
    void disarm()
    {
        if (!m_armed)
            return;
        m_armed = false;
        const QByteArray dir = QFile::encodeName(m_dir.path());
        if (m_fault == FullDisk && !m_mounted)
            setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        else if (m_fault == ReadOnly && m_mounted)
            ::mount(nullptr, dir.constData(), nullptr, MS_REMOUNT, nullptr);
        else if (m_fault == ReadOnly)
            QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::remove(filePath(QStringLiteral(".filler")));
    }

    // The files of the folder (the filler left out), sorted.
    QStringList entries() const
    {
        QStringList names = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        names.removeAll(QStringLiteral(".filler"));
        return names;
    }
    QByteArray read(const QString &name) const
    {
        QFile f(filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

private:
    QTemporaryDir m_dir;
    Fault m_fault;
    bool m_mounted = false;
    bool m_armed = false;
    rlimit m_oldLimit{};
};
