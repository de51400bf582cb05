#pragma once
// The commands around the main window: the update check, the area picture window that
// follows the main window and the selected place, the about box, the user manual and
// the three web pages. A child of the main window keeps what these need between calls.
#include "gui/app/AboutBox.h"
#include "gui/app/TFormAreaDefine.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QAction;
class QComboBox;
class QMainWindow;
class StormCalcCore;

class HelpAndUpdateCommands : public QObject {
    Q_OBJECT
public:
    struct Widgets {
        QAction *menu_ShowAreaDefine;
        QAction *Menu_Update;
        QAction *Menu_About;
        QAction *Menu_help1;
        QAction *menuVisitCity;
        QAction *Menu_AddQQ;
        QAction *menu_VisitWeb;
        QComboBox *cbb_Province;
        QComboBox *cbb_City;
        QComboBox *ComboBoxFormulaInCity;
    };

    // Wires the commands; window must emit startupDone() once it is ready.
    HelpAndUpdateCommands(QMainWindow *window, StormCalcCore &core, const Widgets &widgets);

    // The web pages the commands open.
    static QUrl CityListUrl();
    static QUrl HomePageUrl();
    static QUrl QQGroupUrl();
    // The manual beside the program: the first file named "软件说明书*.*", or empty.
    static QString ManualPath(const QString &programFolder);

    // Shows the place's picture docked to the window; hides the window and returns false
    // when there is none.
    bool ShowAreaPicture(const QString &province, const QString &city);
    TFormAreaDefine *areaWindow() const { return m_area; }

    void menu_ShowAreaDefineClick(bool checked);
    void Menu_UpdateClick();
    void Menu_AboutClick();
    void Menu_help1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void scheduleAreaRefresh();

private:
    void refreshAreaPicture();

    QMainWindow *m_window;
    StormCalcCore &m_core;
    Widgets m_widgets;
    QPointer<TFormAreaDefine> m_area;
    QPointer<TFormAbout> m_about;
    QString m_shownProvince;
    QString m_shownCity;
    bool m_refreshQueued = false;
    bool m_checking = false;
};
