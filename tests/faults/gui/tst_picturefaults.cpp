// The formula picture on a full disk and in a read-only folder: the save fails with a
// message naming the file and an earlier picture of that name stays byte for byte.
#include "../FaultFolder.h"

#include "gui/formulas/FormulaPicture.h"

#include <QtTest>

class TestPictureFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oldPictureStays_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("name");
        // Each name runs under both faults, giving six rows; the Chinese name must appear
        // unchanged in the error message.
        for (const QString &name : {QStringLiteral("公式.png"), QStringLiteral("公式.bmp"), QStringLiteral("公式.jpg")}) {
            QTest::addRow("full disk, %s", qPrintable(name)) << int(FaultFolder::FullDisk) << name;
            QTest::addRow("read-only folder, %s", qPrintable(name)) << int(FaultFolder::ReadOnly) << name;
        }
    }
    void oldPictureStays()
    {
        QFETCH(int, fault);
        QFETCH(QString, name);
        const FormulaTexts texts{QStringLiteral("q="), QStringLiteral("2001(1+0.811lgP)"), QStringLiteral("(t+8)"),
                                 QStringLiteral("0.711"), QStringLiteral("(L/s·ha)")};
        FaultFolder folder{FaultFolder::Fault(fault)};
        // Root without a mount of its own can still write into a folder lacking write permission,
        // so that case is skipped.
        if (!folder.possible())
            QSKIP("root without mount: a read-only folder cannot be made");
        const QByteArray old("an earlier picture");
        QVERIFY(folder.place(name, old));
        // Listed before arming, so the end can show that no other file, such as a half-written
        // temporary, was left behind.
        const QStringList before = folder.entries();
        QVERIFY2(folder.arm(), qPrintable(folder.how()));
        QString error;
        const bool saved = RenderFormulaPicture(texts, folder.filePath(name), &error);
        // Disarmed before the checks, so reading, listing and the second save run on a writable
        // folder.
        folder.disarm();
        QVERIFY2(!saved, qPrintable(folder.how() + QStringLiteral(": the save reported success")));
        QVERIFY2(error.contains(name), qPrintable(error));
        QCOMPARE(folder.read(name), old);
        QCOMPARE(folder.entries(), before);

        // Succeeding here and replacing the bytes shows that the failure above came from the
        // fault, not from the texts or the name.
        QVERIFY2(RenderFormulaPicture(texts, folder.filePath(name), &error), qPrintable(error));
        QVERIFY(folder.read(name) != old);
    }
};

QTEST_MAIN(TestPictureFaults)
#include "tst_picturefaults.moc"
