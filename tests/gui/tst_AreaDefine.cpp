// The area picture window: the search order of the pictures, the window docked at the
// main window's right edge and following it, double-click, drag, hide without a
// picture, and the menu check that destroys it and brings it back at the docked size.
#include "TestSupport.h"

#include "data/Settings.h"
#include "gui/app/HelpAndUpdateCommands.h"
#include "gui/app/MessageBoxes.h"
#include "gui/app/TFormAreaDefine.h"
#include "gui/app/TFormStormCalc.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace {
QString pictures()
{
    return TestSupport::fixture("areapictures");
}

QString copyOfPictures()
{
    const QString folder = TestSupport::tempDir();
    QDir().mkpath(folder + "/res");
    const QDir res(pictures() + "/res");
    for (const QString &name : res.entryList(QDir::Files))
        QFile::copy(res.filePath(name), folder + "/res/" + name);
    return folder;
}
} // namespace

class TestAreaDefine : public QObject {
    Q_OBJECT

    std::unique_ptr<TFormStormCalc> window;
    HelpAndUpdateCommands *commands = nullptr;
    QStringList errors;

    static bool choose(QComboBox *box, const QString &text)
    {
        const int index = box->findText(text);
        if (index < 0)
            return false;
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
        return true;
    }

    bool choosePlace(const QString &province, const QString &city)
    {
        auto *p = window->findChild<QComboBox *>("cbb_Province");
        auto *c = window->findChild<QComboBox *>("cbb_City");
        if (!choose(p, province) || !choose(c, city))
            return false;
        QCoreApplication::processEvents(); // the picture follows once the formulas are loaded
        QCoreApplication::processEvents();
        return true;
    }

    TFormAreaDefine *area() const { return commands->areaWindow(); }
    QAction *menu() const { return window->findChild<QAction *>("menu_ShowAreaDefine"); }

    QPoint rightEdge() const
    {
        const QRect main = window->frameGeometry();
        return QPoint(main.x() + main.width(), main.y());
    }

private Q_SLOTS:
    void search_data()
    {
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("found");
        QTest::newRow("city picture") << "广东" << "广州" << "广东-广州.jpg";
        QTest::newRow("广州 with more characters") << "广东" << "广州南站片区" << "广东-广州.jpg";
        QTest::newRow("city .jpg before province .png") << "广东" << "深圳(东部流域)" << "广东-深圳.jpg";
        QTest::newRow("province .png when no city picture") << "广东" << "从化" << "广东.png";
        QTest::newRow("province before city, same extension") << "重庆" << "重庆" << "重庆.jpg";
        QTest::newRow("province picture for every district") << "重庆" << "渝中区" << "重庆.jpg";
        QTest::newRow("no picture") << "湖北" << "武汉" << "";
    }

    void search()
    {
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(QString, found);
        const QString path = FindAreaPicture(pictures(), province, city);
        QCOMPARE(QFileInfo(path).fileName(), found);
    }

    void searchOrder()
    {
        const QStringList tried = AreaPictureCandidates("/p", "广东", "广州深圳");
        const QString res = QDir("/p").filePath("res") + "/";
        QCOMPARE(tried.mid(0, 4), (QStringList{res + "广东.jpg", res + "广东-广州.jpg", res + "广东-深圳.jpg",
                                               res + "广东-广州深圳.jpg"}));
        QCOMPARE(tried.size(), 16);
        QCOMPARE(tried.at(4), res + "广东.png");
        QCOMPARE(tried.last(), res + "广东-广州深圳.bmp");
    }

    void init()
    {
        startWith(true);
    }

    void startWith(bool showAreaDefine)
    {
        window.reset();
        errors.clear();
        MessageBoxes::setHandler([this](const QString &, const QString &text, QMessageBox::Icon) { errors << text; });
        StormCalcStartup startup;
        startup.databaseResource = TestSupport::shippedDatabase();
        startup.programFolder = copyOfPictures();
        startup.settingsFolder = TestSupport::tempDir();
        StoredSettings stored;
        stored.showAreaDefine = showAreaDefine;
        SaveSettings(startup.settingsFolder + "/options.ini", stored);
        window = std::make_unique<TFormStormCalc>(startup);
        window->show();
        QVERIFY(QTest::qWaitFor([&] { return window->startupFinished(); }, 10000));
        commands = window->findChild<HelpAndUpdateCommands *>();
        QVERIFY(commands);
        QTest::qWait(20);
    }

    void cleanup()
    {
        window.reset();
        MessageBoxes::setHandler({});
    }

    void shownAtStartDockedAtDefaultSize()
    {
        // The first place, 北京, has its picture; the window sits against the right edge.
        QVERIFY(area());
        QVERIFY(area()->isVisible());
        QCOMPARE(QFileInfo(area()->picturePath()).fileName(), QString("北京-北京.jpg"));
        const int dpi = area()->logicalDpiX();
        QCOMPARE(area()->size(), QSize(dpi * 300 / 96, dpi * 350 / 96));
        QCOMPARE(area()->pos(), rightEdge());
        QCOMPARE(area()->toolTip(), QString("双击放大"));
        QVERIFY(errors.isEmpty());
    }

    void followsPlacesAndHidesWithoutPicture()
    {
        QVERIFY(choosePlace("广东", "深圳(东部流域)"));
        QCOMPARE(QFileInfo(area()->picturePath()).fileName(), QString("广东-深圳.jpg"));
        QVERIFY(area()->isVisible());
        QVERIFY(choosePlace("湖北", "武汉"));
        QVERIFY(area() && !area()->isVisible());
        QVERIFY(choosePlace("重庆", "渝中区"));
        QVERIFY(area()->isVisible());
        QCOMPARE(QFileInfo(area()->picturePath()).fileName(), QString("重庆.jpg"));
    }

    void followsTheMainWindow()
    {
        window->move(window->pos() + QPoint(37, 23));
        QVERIFY(QTest::qWaitFor([&] { return area()->pos() == rightEdge(); }, 2000));
    }

    void doubleClickTogglesNaturalSize()
    {
        const double s = area()->logicalDpiX() / 96.0;
        const QSize docked = area()->size();
        QTest::mouseDClick(area(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(area()->size(), QSize(int(600 * s), int(800 * s)));
        QTest::mouseDClick(area(), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(area()->size(), docked);
    }

    void dragMovesTheWindow()
    {
        TFormAreaDefine *w = area();
        const QPoint start = w->pos();
        const QPoint at(30, 30);
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &press);
        const QPoint to = at + QPoint(40, 25);
        QMouseEvent move(QEvent::MouseMove, to, w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(w, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, w->mapToGlobal(to), Qt::LeftButton, {}, {});
        QApplication::sendEvent(w, &release);
        QCOMPARE(w->pos(), start + QPoint(40, 25));
    }

    void uncheckDestroysRecheckRestoresDockedSize()
    {
        QTest::mouseDClick(area(), Qt::LeftButton, {}, QPoint(20, 20)); // natural size
        menu()->trigger();
        QVERIFY(!menu()->isChecked());
        QVERIFY(!area());
        // Another place while unchecked: no window.
        QVERIFY(choosePlace("广东", "广州"));
        QVERIFY(!area());
        menu()->trigger();
        QVERIFY(menu()->isChecked());
        QVERIFY(area() && area()->isVisible());
        const int dpi = area()->logicalDpiX();
        QCOMPARE(area()->size(), QSize(dpi * 300 / 96, dpi * 350 / 96));
        QCOMPARE(area()->pos(), rightEdge());
        QCOMPARE(QFileInfo(area()->picturePath()).fileName(), QString("广东-广州.jpg"));
    }

    void restoredUncheckedShowsNothing()
    {
        // The last run switched the pictures off: none appears, and none with a new place.
        startWith(false);
        QVERIFY(!menu()->isChecked());
        QVERIFY(!area() || !area()->isVisible());
        QVERIFY(choosePlace("广东", "广州"));
        QVERIFY(!area() || !area()->isVisible());
    }

    void undecodablePictureReported()
    {
        const QString before = area()->picturePath();
        QVERIFY(area()->TryAreaPicture(pictures() + "/res/天津-天津.jpg"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.at(0).contains("天津-天津.jpg"), qPrintable(errors.at(0)));
        QCOMPARE(area()->picturePath(), before);
        QVERIFY(area()->isVisible());
    }
};

QTEST_MAIN(TestAreaDefine)
#include "tst_AreaDefine.moc"
