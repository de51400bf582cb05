// 帮助 opens the manual beside the program, the about box shows the version and the
// shipped database's formula count and date, and the web commands open the site's
// pages over https.
#include "TestSupport.h"

#include "PluvixConfig.h"

#include "base/Csv.h"
#include "gui/app/AboutBox.h"
#include "gui/app/HelpAndUpdateCommands.h"
#include "gui/app/MessageBoxes.h"
#include "gui/app/TFormStormCalc.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <memory>

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

class TestHelp : public QObject {
    Q_OBJECT

    UrlRecorder recorder;

    std::unique_ptr<TFormStormCalc> start(const QString &programFolder)
    {
        StormCalcStartup startup;
        startup.databaseResource = TestSupport::shippedDatabase();
        startup.programFolder = programFolder;
        startup.settingsFolder = TestSupport::tempDir();
        auto window = std::make_unique<TFormStormCalc>(startup);
        window->show();
        if (!QTest::qWaitFor([&] { return window->startupFinished(); }, 10000))
            return nullptr;
        return window;
    }

    static QAction *action(QWidget &w, const char *name) { return w.findChild<QAction *>(QLatin1String(name)); }

    // The rows of the shipped formula table, counted from its source.
    static int shippedFormulaRows()
    {
        QFile file(QStringLiteral(PLUVIX_SOURCE_DIR "/data/storm.csv"));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return int(Csv::parse(QString::fromUtf8(file.readAll())).size()) - 1; // less the header
    }

private Q_SLOTS:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler("file", &recorder, "open");
        QDesktopServices::setUrlHandler("https", &recorder, "open");
        QDesktopServices::setUrlHandler("http", &recorder, "open");
        MessageBoxes::setHandler([](const QString &, const QString &, QMessageBox::Icon) {});
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler("file");
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
        MessageBoxes::setHandler({});
    }
    void init() { recorder.opened.clear(); }

    void helpOpensTheManual()
    {
        const QString folder = TestSupport::tempDir();
        auto window = start(folder);
        QVERIFY(window);
        QVERIFY(action(*window, "Menu_help1")->isEnabled());
        action(*window, "Menu_help1")->trigger();
        QVERIFY(recorder.opened.isEmpty()); // no manual: nothing happens

        QFile manual(folder + "/软件说明书.html");
        QVERIFY(manual.open(QIODevice::WriteOnly));
        manual.write("<html></html>");
        manual.close();
        action(*window, "Menu_help1")->trigger();
        QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(QDir(folder).filePath("软件说明书.html"))});
    }

    void manualShipsBesideTheProgram()
    {
        // The build puts the manual next to the program, where 帮助 looks for it.
        // The build folder holds the program and, in storm/, the shipped database.
        QDir build = QFileInfo(QStringLiteral(PLUVIX_SHIPPED_DB)).dir();
        QVERIFY(build.cdUp());
        const QString shipped = HelpAndUpdateCommands::ManualPath(build.path());
        QCOMPARE(QFileInfo(shipped).fileName(), QString("软件说明书.html"));
        QFile file(shipped);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (const char *topic : {"暴雨强度公式", "屋面单斗重力流", "室外详算", "雨水管优化计算", "检查更新"})
            QVERIFY2(html.contains(QString::fromUtf8(topic)), topic);
    }

    void aboutShowsVersionAndFormulaCount()
    {
        auto window = start(TestSupport::tempDir());
        QVERIFY(window);
        QStringList texts;
        QTimer::singleShot(0, this, [&] {
            auto *about = window->findChild<TFormAbout *>("FormAbout");
            if (!about)
                return;
            for (const char *name : {"Label2", "Label_Version", "Label_FormulaNum", "Label_LastUpdateDate"})
                texts << about->findChild<QLabel *>(name)->text();
            texts << QString::number(about->isVisible());
            about->accept();
        });
        action(*window, "Menu_About")->trigger();
        QCOMPARE(texts.size(), 5);
        QCOMPARE(texts.at(0), QString("岚泽汇川"));
        QCOMPARE(texts.at(1), QString("版本：Ver2.31"));
        QCOMPARE(texts.at(2), QString("公式总数：%1").arg(shippedFormulaRows()));
        QVERIFY(texts.at(3).startsWith("最后更新："));
        QVERIFY(texts.at(3).size() > QString("最后更新：").size());
        QCOMPARE(texts.at(4), QString("1"));
    }

    void webCommands()
    {
        auto window = start(TestSupport::tempDir());
        QVERIFY(window);
        for (const char *name : {"menuVisitCity", "menu_VisitWeb", "Menu_AddQQ"}) {
            QVERIFY2(action(*window, name)->isEnabled(), name);
            action(*window, name)->trigger();
        }
        QCOMPARE(recorder.opened.size(), 3);
        for (const QUrl &url : recorder.opened)
            QCOMPARE(url.scheme(), QString("https"));
        QCOMPARE(recorder.opened.at(0).host(), QUrl(PLUVIX_SITE).host());
        QVERIFY(recorder.opened.at(0).toEncoded().contains("%E6%9A%B4%E9%9B%A8")); // 暴雨, UTF-8
        QCOMPARE(recorder.opened.at(1).query(), QString("from=4"));
        QCOMPARE(recorder.opened.at(2).host(), QString("qm.qq.com"));
    }
};

QTEST_MAIN(TestHelp)
#include "tst_Help.moc"
