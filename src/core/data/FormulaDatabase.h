#pragma once
// The formula database: the shipped file unpacked to a temporary copy, its version
// check, and every query the program runs against it (Q1 … Q11), each a named function
// that returns plain rows. One connection and one statement serve them all.
#include "base/SqlDatabase.h"
#include "model/FormulaObject.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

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
    double storm = 0;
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
    static constexpr const char *ProgramVersion = "2.31";
    static QString missingFileMessage() { return QStringLiteral("程序文件损坏，请重新下载新程序文件！"); }

    // Opens the file (again, when already open), checks the version and reads the about
    // data. On OpenFailed, errorText holds the engine's message.
    OpenResult open(const QString &path, const QByteArray &key);
    void close() { m_sql.close(); }
    bool isOpen() const { return m_sql.isOpen(); }

    QString errorText;          // of the last failed open
    QString FormulaCount;       // Q2, hidden rows included
    QString DatabaseUpdateText; // second options row

    QStringList options();                                            // Q1, in storage order
    QString formulaCount();                                           // Q2
    QStringList provinces();                                          // Q3, trimmed
    QList<QPair<QString, QString>> cities(const QString &province);   // Q4: (city, id)
    FormulaList cityFormulas(const QString &city, const QString &province); // Q5, by prior
    std::optional<AutoCityRow> autoCity(const QString &city, const QString &province); // Q6, first row
    std::optional<SubstormRow> substorm(int autocityid, int repeatyear, int stormtime); // Q7
    QList<PipeRow> pipes();                                           // Q8, stored order
    std::optional<PipeRow> pipe(const QString &material);             // Q9 (PipeName)
    std::optional<PipeRow> pipeByName(const QString &material);       // Q10 (pipename)
    // Q11: risers of a pipe type whose capacity reaches flow (compared at two decimals),
    // smallest capacity first.
    QList<RiserRow> risers(const QString &pipeType, double flow);

private:
    PipeRow readPipe() const;
    SqlDatabase m_sql;
};
