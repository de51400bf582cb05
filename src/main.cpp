// The desktop program: the main window and its message loop.
#include "gui/app/AppLook.h"
#include "gui/app/TFormStormCalc.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// Qt's own texts (OK, the file dialogs, the overwrite question, the context menus) in
// Chinese: from the system's Qt translations, else from the folder "translations"
// shipped beside the program. Without either the texts stay as Qt has them.
void LoadQtTranslations(QApplication &app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
    for (const QString &folder : folders) {
        auto *translator = new QTranslator(&app);
        if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
        delete translator;
    }
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setFont(AppLook::uiFont(9));
    LoadQtTranslations(app);
    QApplication::setWindowIcon(AppLook::programIcon());

    TFormStormCalc window;
    // A start-up that cannot open the formula database ends the program.
    QObject::connect(&window, &TFormStormCalc::applicationEndRequested, &app, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
