#include "base/SqlDatabase.h"

#include "base/CoreError.h"

#include <QCryptographicHash>

#include <sqlcipher/sqlite3.h>

SqlDatabase::~SqlDatabase() { close(); }

void SqlDatabase::fail(const QString &what) const
{
    const QString engine = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
    throw CoreError(engine.isEmpty() ? what : what + QStringLiteral("：") + engine);
}

namespace {
// The page cipher's key is the SHA-256 of the database password, handed to SQLCipher as
// a raw key. The password is built into the program, so SQLCipher's own derivation of a
// key from a typed password (64 000 PBKDF2 rounds, two thirds of a short pluvix-cli run)
// protects nothing here.
QByteArray rawKey(const QByteArray &password)
{
    return "x'" + QCryptographicHash::hash(password, QCryptographicHash::Sha256).toHex() + "'";
}
} // namespace

void SqlDatabase::open(const QString &path, const QByteArray &key, bool readOnly)
{
    if (key.isEmpty() || !readOnly) {
        openKeyed(path, key.isEmpty() ? key : rawKey(key), readOnly);
        return;
    }
    try {
        openKeyed(path, rawKey(key), readOnly);
    } catch (const CoreError &) {
        // A database written by an earlier version is keyed with the password itself.
        openKeyed(path, key, readOnly);
    }
}

void SqlDatabase::openKeyed(const QString &path, const QByteArray &key, bool readOnly)
{
    close();
    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("无法打开数据库");
        close();
        throw CoreError(msg);
    }
    try {
        if (!key.isEmpty() && sqlite3_key(m_db, key.constData(), int(key.size())) != SQLITE_OK)
            fail(QStringLiteral("数据库密钥无效"));
        // Reading the schema is the first access that decrypts a page: a wrong key or a
        // file that is no database fails here.
        query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        next();
        finish();
    } catch (...) {
        close();
        throw;
    }
}

void SqlDatabase::close()
{
    finish();
    for (auto &[sql, stmt] : m_prepared)
        sqlite3_finalize(stmt);
    m_prepared.clear();
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

void SqlDatabase::finish()
{
    // The statement stays prepared for the next query of the same text.
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_stmt = nullptr;
    }
}

void SqlDatabase::bind(const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        int rc;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
            break;
        default:
            if (v.isNull()) {
                rc = sqlite3_bind_null(m_stmt, i + 1);
            } else {
                const QByteArray utf8 = v.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK)
            fail(QStringLiteral("参数绑定失败"));
    }
}

void SqlDatabase::exec(const QString &sql, const QVariantList &params)
{
    query(sql, params);
    while (next()) {
    }
    finish();
}

void SqlDatabase::query(const QString &sql, const QVariantList &params)
{
    if (!m_db)
        throw CoreError(QStringLiteral("数据库未打开"));
    finish();
    for (const auto &[text, stmt] : m_prepared) {
        if (text == sql) {
            m_stmt = stmt;
            break;
        }
    }
    if (!m_stmt) {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            fail(QStringLiteral("查询失败"));
        }
        m_prepared.emplace_back(sql, stmt);
        m_stmt = stmt;
    }
    bind(params);
}

bool SqlDatabase::next()
{
    if (!m_stmt)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(QStringLiteral("查询失败"));
}

int SqlDatabase::columnIndex(const QString &name) const
{
    if (!m_stmt)
        return -1;
    const int count = sqlite3_column_count(m_stmt);
    for (int i = 0; i < count; ++i)
        if (QString::fromUtf8(sqlite3_column_name(m_stmt, i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int SqlDatabase::requireColumn(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw CoreError(QStringLiteral("字段不存在：") + name);
    return i;
}

QString SqlDatabase::text(int column) const
{
    const unsigned char *p = sqlite3_column_text(m_stmt, column);
    return p ? QString::fromUtf8(reinterpret_cast<const char *>(p), sqlite3_column_bytes(m_stmt, column)) : QString();
}

QString SqlDatabase::text(const QString &column) const { return text(requireColumn(column)); }

qint64 SqlDatabase::integer(const QString &column) const
{
    return sqlite3_column_int64(m_stmt, requireColumn(column));
}

double SqlDatabase::real(const QString &column) const
{
    return sqlite3_column_double(m_stmt, requireColumn(column));
}

bool SqlDatabase::isNull(const QString &column) const
{
    return sqlite3_column_type(m_stmt, requireColumn(column)) == SQLITE_NULL;
}
