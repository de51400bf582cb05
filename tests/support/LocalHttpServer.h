#pragma once
// A real HTTP/1.1 server on 127.0.0.1 for tests of the update and the formula upload.
// It runs in a thread of its own, so a test may wait inside a blocking call of the code
// under test while the server answers. Each connection carries one request and is closed
// after the reply.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>

struct HttpReply {
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    int delayMs = 0;         // wait before answering
    bool dropMidway = false; // send the headers and half the body, then close
};

struct HttpRequestSeen {
    QByteArray method;
    QByteArray path; // with its query
    QHash<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
};

class LocalHttpServerWorker;

class LocalHttpServer {
public:
    LocalHttpServer(); // listens on a free port of 127.0.0.1
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    quint16 port() const { return m_port; }
    QUrl url(const QString &path = QStringLiteral("/")) const;
    // The reply of a path (its query ignored); unknown paths answer 404.
    void route(const QString &path, const HttpReply &reply);
    QList<HttpRequestSeen> requests() const;

    // An address on 127.0.0.1 where nothing listens (a port just given up).
    static QUrl unusedPortUrl(const QString &path = QStringLiteral("/"));

private:
    friend class LocalHttpServerWorker;
    HttpReply replyOf(const QByteArray &path) const;
    void record(const HttpRequestSeen &request);

    QThread m_thread;
    LocalHttpServerWorker *m_worker = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QHash<QString, HttpReply> m_routes;
    QList<HttpRequestSeen> m_requests;
};
