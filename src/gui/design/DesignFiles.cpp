#include "gui/design/DesignFiles.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace DesignFiles {

std::function<QString(const QString &proposed)> chooser;

bool write(const QString &path, const QByteArray &bytes, QString *why)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (why)
            *why = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter,
                       const QString &suffix)
{
    QString chosen;
    if (chooser) {
        chosen = chooser(proposed);
    } else {
        QFileDialog dialog(parent, caption, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave); // asks before replacing a file
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        chosen = dialog.selectedFiles().first();
    }
    if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += u'.' + suffix;
    return chosen;
}

} // namespace DesignFiles
