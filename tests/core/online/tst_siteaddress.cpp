// Which addresses the program may talk to, and the test server that update and upload
// tests rely on answering as a real server does.
#include "online/SiteAddress.h"

#include "LocalHttpServer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

class TestSiteAddress : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void allowed_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https site") << "https://www.example.cn/update.txt" << true;
        QTest::newRow("http loopback v4") << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("http loopback v6") << "http://[::1]:8080/x" << true;
        QTest::newRow("http localhost") << "http://LOCALHOST/x" << true;
        QTest::newRow("http remote") << "http://www.example.cn/update.zip" << false;
        QTest::newRow("http host looking like loopback") << "http://127.0.0.1.example.cn/x" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("no host") << "https:///x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void allowed()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QString why;
        QCOMPARE(IsAllowedRemoteUrl(QUrl(url), &why), allowed);
        QCOMPARE(why.isEmpty(), allowed);
    }

    void siteUrlJoinsPath()
    {
        const QUrl url = SiteUrl(QStringLiteral("update.txt?v=2.31"));
        QCOMPARE(url.path(), QStringLiteral("/update.txt"));
        QCOMPARE(url.query(), QStringLiteral("v=2.31"));
        QVERIFY(IsAllowedRemoteUrl(url)); // the shipped site is https
    }

    void serverAnswersAndRecords()
    {
        LocalHttpServer server;
        HttpReply reply;
        reply.body = "2.31|x@@@@";
        server.route(QStringLiteral("/check"), reply);
        HttpReply dropped;
        dropped.body = QByteArray(4000, 'z');
        dropped.dropMidway = true;
        server.route(QStringLiteral("/drop"), dropped);

        QNetworkAccessManager manager;
        auto run = [&](QNetworkReply *r) {
            QEventLoop loop;
            QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            r->deleteLater();
            return r;
        };
        QNetworkReply *get = run(manager.get(QNetworkRequest(server.url(QStringLiteral("/check?v=1")))));
        QCOMPARE(get->error(), QNetworkReply::NoError);
        QCOMPARE(get->readAll(), QByteArray("2.31|x@@@@"));

        QNetworkRequest post(server.url(QStringLiteral("/missing")));
        post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
        QNetworkReply *missing = run(manager.post(post, QByteArray("body bytes")));
        QCOMPARE(missing->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);

        QNetworkReply *drop = run(manager.get(QNetworkRequest(server.url(QStringLiteral("/drop")))));
        // Qt may end a reply cut short with no error at all: what arrived is shorter than
        // the announced length, which is what a download has to check for itself.
        QCOMPARE(drop->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 4000);
        QVERIFY(drop->readAll().size() < 4000);

        const QList<HttpRequestSeen> seen = server.requests();
        // Qt may send the dropped GET a second time on a fresh connection.
        QVERIFY(seen.size() == 3 || seen.size() == 4);
        for (qsizetype i = 2; i < seen.size(); ++i)
            QCOMPARE(seen[i].path, QByteArray("/drop"));
        QCOMPARE(seen[0].method, QByteArray("GET"));
        QCOMPARE(seen[0].path, QByteArray("/check?v=1"));
        QCOMPARE(seen[1].method, QByteArray("POST"));
        QCOMPARE(seen[1].body, QByteArray("body bytes"));
        QCOMPARE(seen[1].headers.value("content-type"), QByteArray("application/octet-stream"));

        QNetworkReply *refused = run(manager.get(QNetworkRequest(LocalHttpServer::unusedPortUrl())));
        QCOMPARE(refused->error(), QNetworkReply::ConnectionRefusedError);
    }
};

QTEST_GUILESS_MAIN(TestSiteAddress)
#include "tst_siteaddress.moc"
