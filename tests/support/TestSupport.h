#pragma once
// Shared helpers of the test programs: fixture paths and small databases built from
// fixture tables with the same builder the shipped database uses.
#include <QByteArray>
#include <QString>

namespace TestSupport {
QString fixture(const QString &relative);          // tests/fixtures/<relative>
QString shippedDatabase();                         // the database the build ships
QByteArray databaseKey();                          // the build's database key
// Builds a database from the CSV tables in csvFolder into a new file of a temporary
// folder that lives as long as the test program; returns its path.
QString buildDatabase(const QString &csvFolder);
QString tempDir();                                 // a fresh folder per call
}
