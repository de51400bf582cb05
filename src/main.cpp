// The desktop program: the main window and its message loop.
#include "gui/app/AppLook.h"
#include "gui/app/TFormStormCalc.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setFont(AppLook::uiFont(9));

    TFormStormCalc window;
    // A start-up that cannot open the formula database ends the program.
    QObject::connect(&window, &TFormStormCalc::applicationEndRequested, &app, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);
    window.show();
    return app.exec();
}
