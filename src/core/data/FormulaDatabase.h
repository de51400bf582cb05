#pragma once
// The formula database: the shipped file unpacked to a temporary copy, its version
// check, and every query the program runs against it (Q1 … Q11), each a named function
// that returns plain rows. The file is opened read-only, so its small tables (autocity,
// substorm, pipe, Table_G) are read into memory when it opens and answered from there; the other
// queries run on one connection, each statement prepared once.
#include "PluvixConfig.h"
#include "base/SqlDatabase.h"
#include "model/FormulaObject.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <tuple>
#include <utility>

struct AutoCityRow {
    int autocityid = 0;
    QString province;
    QString city;
    int calc_type = 0;
};

struct SubstormRow {
    int autocityid = 0;
    int repeatyear = 0;
    int stormtime = 0;
    int type = 0;
    double storm = 0;        // 0 when the stored value is not a positive number
    QString stormText;       // the value as stored
    bool stormValid = false; // the stored value is a finite number above 0
};

struct PipeRow {
    QString PipeName;
    QString PipeType;
    QString Diamter;
    QString InnerDiamter;
    QString Prefix;
    double CrudeRadio = 0;
};

struct RiserRow {
    QString pipename;
    double flow = 0;
    QString diameter;
    QString pre;
};

// Writes the resource (":/STORM" by default) to a new, uniquely named temporary file
// ("tmpXXXXXX.tmp" in the temporary folder) and returns its path. Throws CoreError.
QString ExtractFormulaDatabase(const QString &resource = QStringLiteral(":/STORM"));

class FormulaDatabase {
public:
    enum class OpenResult { Ok, FileMissing, OpenFailed, WrongVersion };
    static constexpr const char *ProgramVersion = PLUVIX_VERSION;
    static QString missingFileMessage() { return QStringLiteral("程序文件损坏，请重新下载新程序文件！"); }

    // Opens the file (again, when already open), checks the version and reads the about
    // data. On OpenFailed, errorText holds the engine's message; on WrongVersion, the
    // version found (the window ends silently, the command-line tool says why).
    OpenResult open(const QString &path, const QByteArray &key);
    void close() { m_sql.close(); }
    bool isOpen() const { return m_sql.isOpen(); }

    QString errorText;          // of the last failed open or wrong version
    QString FormulaCount;       // Q2, hidden rows included
    QString DatabaseUpdateText; // second options row

    QStringList options() const;                                          // Q1, in storage order
    QString formulaCount() const;                                         // Q2
    QStringList provinces() const;                                        // Q3, trimmed
    QList<QPair<QString, QString>> cities(const QString &province) const; // Q4: (city, id)
    FormulaList cityFormulas(const QString &city, const QString &province) const; // Q5, by prior
    // Q6: the first row of the city that is not deleted (from memory).
    std::optional<AutoCityRow> autoCity(const QString &city, const QString &province) const;
    // Q7: the tabulated intensity of an automatic-selection city (from memory).
    std::optional<SubstormRow> substorm(int autocityid, int repeatyear, int stormtime) const;
    const QList<PipeRow> &pipes() const;                                  // Q8, stored order (from memory)
    std::optional<PipeRow> pipe(const QString &material) const;           // Q9 (PipeName)
    std::optional<PipeRow> pipeByName(const QString &material) const;     // Q10 (pipename)
    // Q11: risers of a pipe type whose capacity (L/s) reaches flow (L/s, compared at two
    // decimals), smallest capacity first (from memory).
    QList<RiserRow> risers(const QString &pipeType, double flow) const;

private:
    PipeRow readPipe() const;
    void readSmallTables();

    // The engine's statement state changes while a query steps, not the database.
    mutable SqlDatabase m_sql;
    std::map<std::pair<QString, QString>, AutoCityRow> m_autoCities;   // (city, province)
    std::map<std::tuple<int, int, int>, SubstormRow> m_substorm;       // (autocityid, P, t)
    QList<PipeRow> m_pipes;
    QList<RiserRow> m_risers; // table Table_G in stored order
};
