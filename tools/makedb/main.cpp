// makedb CSV_FOLDER OUTPUT_FILE [KEY]: builds an encrypted formula database from the
// source tables of a folder. Without KEY the build's own database key is used.
#include "PluvixConfig.h"
#include "base/CoreError.h"
#include "data/DatabaseBuilder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr, "usage: makedb CSV_FOLDER OUTPUT_FILE [KEY]\n");
        return 2;
    }
    const QByteArray key = args.size() == 4 ? args.at(3).toUtf8() : QByteArray(PLUVIX_DB_KEY);
    try {
        DatabaseBuilder::build(args.at(1), args.at(2), key);
    } catch (const CoreError &e) {
        std::fprintf(stderr, "makedb: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
