#pragma once
// One connection to an SQLCipher file and one current statement. Each SQL text is
// prepared once and kept for the next query of the same text. Values are always bound
// as parameters, never pasted into the SQL text.
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class SqlDatabase {
public:
    SqlDatabase() = default;
    ~SqlDatabase();
    SqlDatabase(const SqlDatabase &) = delete;
    SqlDatabase &operator=(const SqlDatabase &) = delete;

    // Opens the file keyed with the password key (empty key: not encrypted); readOnly=false
    // creates it. A file read only may also be one keyed the earlier way (SQLCipher's
    // derivation of the password). Throws CoreError with the engine's message when the
    // file is not a database of that key.
    void open(const QString &path, const QByteArray &key, bool readOnly);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Runs a statement that returns no rows (DDL, INSERT, PRAGMA).
    void exec(const QString &sql, const QVariantList &params = {});

    // The one query object: prepare, then step through rows with next().
    void query(const QString &sql, const QVariantList &params = {});
    bool next();
    int columnIndex(const QString &name) const; // -1 when absent; names compare without case
    QString text(const QString &column) const;
    QString text(int column) const;
    qint64 integer(const QString &column) const;
    double real(const QString &column) const;
    bool isNull(const QString &column) const;

private:
    void openKeyed(const QString &path, const QByteArray &cipherKey, bool readOnly);
    void finish();
    [[noreturn]] void fail(const QString &what) const;
    void bind(const QVariantList &params);
    int requireColumn(const QString &name) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;                               // the current statement
    std::vector<std::pair<QString, sqlite3_stmt *>> m_prepared; // every text prepared so far
};
