// The formula picture: its layout (bar under the wider line, margins) and the file
// formats chosen by extension.
#include "TestSupport.h"

#include "gui/app/AppLook.h"
#include "gui/formulas/FormulaPicture.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QTest>

class TestFormulaPicture : public QObject {
    Q_OBJECT

    static bool dark(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 80; }
    static bool white(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) > 245; }

private Q_SLOTS:
    void barSpansTheWiderLine_data()
    {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("bottom1");
        QTest::addColumn<QString>("bottom2");
        QTest::newRow("numerator wider") << QStringLiteral("2011(1+0.811lgP)") << QStringLiteral("(t+8)")
                                         << QStringLiteral("0.711");
        QTest::newRow("denominator wider") << QStringLiteral("167") << QStringLiteral("(t+12.345)")
                                           << QStringLiteral("0.7654");
    }

    void barSpansTheWiderLine()
    {
        QFETCH(QString, top);
        QFETCH(QString, bottom1);
        QFETCH(QString, bottom2);
        const FormulaTexts texts{QStringLiteral("q="), top, bottom1, bottom2, QStringLiteral("(L/s.ha)")};
        const QImage image = DrawFormulaPicture(texts);

        QImage probe(1, 1, QImage::Format_RGB888);
        const QFontMetrics m20(AppLook::uiFont(20), &probe);
        const QFontMetrics m16(AppLook::uiFont(16), &probe);
        const int wL = m20.horizontalAdvance(QStringLiteral("q= "));
        const int wR = m20.horizontalAdvance(QStringLiteral(" (L/s.ha)"));
        const int W = std::max(m20.horizontalAdvance(top), m20.horizontalAdvance(bottom1) + m16.horizontalAdvance(bottom2));
        QCOMPARE(image.width(), wL + W + wR + 8);
        QCOMPARE(image.height(), 2 * m20.height() + 8);

        const int mid = image.height() / 2;
        for (int x = wL + 4; x < wL + W + 4; x += 3)
            QVERIFY2(dark(image, x, mid), qPrintable(QString::number(x)));
        // The bar ends where the wider line ends: the blanks around it stay white.
        QVERIFY(white(image, wL + 1, mid));
        QVERIFY(white(image, wL + W + 6, mid));
        // White margins.
        for (int y = 0; y < image.height(); ++y) {
            QVERIFY(white(image, 0, y));
            QVERIFY(white(image, image.width() - 1, y));
        }
    }

    void savesByExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("bmp") << QStringLiteral("f.bmp") << QByteArray("bmp");
        QTest::newRow("jpg, upper case") << QStringLiteral("f.JPG") << QByteArray("jpeg");
        QTest::newRow("png") << QStringLiteral("f.png") << QByteArray("png");
    }

    void savesByExtension()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        const QString path = QDir(TestSupport::tempDir()).filePath(name);
        const FormulaTexts texts{QStringLiteral("i="), QStringLiteral("10.5"), QStringLiteral("(t+3)"),
                                 QStringLiteral("0.6"), QStringLiteral("(mm/min)")};
        QVERIFY(RenderFormulaPicture(texts, path));
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), format);
        const QImage read = reader.read();
        QCOMPARE(read.size(), DrawFormulaPicture(texts).size());
        if (format == "bmp") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray header = file.read(30);
            QCOMPARE(int(uchar(header.at(28))), 24); // bits per pixel of the bitmap
        }
    }

    void typedBmpNameSavedAsChosenPng()
    {
        // The menu item asks for PNG; the user types a name ending in .bmp: the file gets
        // the chosen type's extension and is a PNG.
        const QString typed = QDir(TestSupport::tempDir()).filePath(QStringLiteral("公式.bmp"));
        const QString path = ChangeFileExt(typed, QStringLiteral(".png"));
        const FormulaTexts texts{QStringLiteral("q="), QStringLiteral("2001(1+0.811lgP)"), QStringLiteral("(t+8)"),
                                 QStringLiteral("0.711"), QStringLiteral("(L/s.ha)")};
        QVERIFY(RenderFormulaPicture(texts, path));
        QVERIFY(!QFile::exists(typed));
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), QByteArray("png"));
    }

    void refusesWhatItCannotWrite()
    {
        const FormulaTexts texts{QStringLiteral("q="), QStringLiteral("1"), QStringLiteral("(t+1)"), QStringLiteral("1"),
                                 QString()};
        QString error;
        QVERIFY(!RenderFormulaPicture(texts, QDir(TestSupport::tempDir()).filePath(QStringLiteral("f.gif")), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!RenderFormulaPicture(texts, QStringLiteral("/nonexistent-folder/f.png"), &error));
        QVERIFY(error.contains(QStringLiteral("/nonexistent-folder/f.png")));
    }

    void changeFileExt_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("result");
        QTest::newRow("replaced") << QStringLiteral("/d/f.bmp") << QStringLiteral("/d/f.png");
        QTest::newRow("only the last one") << QStringLiteral("/d/a.b.bmp") << QStringLiteral("/d/a.b.png");
        QTest::newRow("added") << QStringLiteral("/d/f") << QStringLiteral("/d/f.png");
        QTest::newRow("dot in a folder") << QStringLiteral("/d.x/f") << QStringLiteral("/d.x/f.png");
    }

    void changeFileExt()
    {
        QFETCH(QString, path);
        QFETCH(QString, result);
        QCOMPARE(ChangeFileExt(path, QStringLiteral(".png")), result);
    }
};

QTEST_MAIN(TestFormulaPicture)
#include "tst_FormulaPicture.moc"
