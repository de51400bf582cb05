#pragma once
// Sharing the user's formulas: a working folder of its own in the temporary folder
// receives "信息.txt" (contact, note, source, then every line of the custom formula
// file; GBK with CR LF) and copies of the attachments that still exist, all of them
// are packed into a zip named with a random number from 1000 to 9998, and the zip is
// uploaded (ShareUpload). The working folder is removed on every path.
#include "online/ShareUpload.h"

#include <QString>
#include <QStringList>
#include <QUrl>

struct ShareRequest {
    QString mobile;            // contact number; empty when none is known
    QString memo;              // 留言
    QString source;            // 出处
    QStringList formulaLines;  // the custom formula file's lines, as saved
    QStringList attachments;   // full paths; a file that no longer exists is skipped
    QUrl address;              // the upload address
    UploadOptions upload;
    QString tempFolder;        // where the working folder is made; empty: the system's
};

// The lines of "信息.txt".
QStringList ShareInfoLines(const ShareRequest &request);

// Returns the server's reply text. Throws CoreError (file system, archive, network).
QString ShareFormula(const ShareRequest &request);
