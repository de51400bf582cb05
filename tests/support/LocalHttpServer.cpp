#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

class LocalHttpServerWorker : public QObject {
public:
    explicit LocalHttpServerWorker(LocalHttpServer &owner) : m_owner(owner) {}

    quint16 listen()
    {
        m_server = new QTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                serve(socket);
        });
        return m_server->serverPort();
    }

private:
    void serve(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            HttpRequestSeen request;
            if (!parse(*buffer, request))
                return;
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            m_owner.record(request);
            const QByteArray path = request.path.split('?').first();
            const HttpReply reply = m_owner.replyOf(path);
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(reply.delayMs, this, [guard, reply] {
                if (guard)
                    answer(guard, reply);
            });
        });
    }

    // True once the buffer holds a whole request (headers and the body of its length, or
    // a chunked body to its last chunk).
    static bool parse(const QByteArray &buffer, HttpRequestSeen &request)
    {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        if (first.size() < 2)
            return false;
        request.method = first[0];
        request.path = first[1];
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const QByteArray rest = buffer.mid(end + 4);
        if (request.headers.value("transfer-encoding").toLower() == "chunked") {
            qsizetype at = 0;
            QByteArray body;
            for (;;) {
                const qsizetype lineEnd = rest.indexOf("\r\n", at);
                if (lineEnd < 0)
                    return false;
                bool ok = false;
                const qsizetype size = rest.mid(at, lineEnd - at).split(';').first().trimmed().toLongLong(&ok, 16);
                if (!ok)
                    return false;
                if (size == 0)
                    break;
                if (rest.size() < lineEnd + 2 + size + 2)
                    return false;
                body += rest.mid(lineEnd + 2, size);
                at = lineEnd + 2 + size + 2;
            }
            request.body = body;
            return true;
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (rest.size() < length)
            return false;
        request.body = rest.left(length);
        return true;
    }

    static void answer(QTcpSocket *socket, const HttpReply &reply)
    {
        static const QHash<int, QByteArray> reasons = {{200, "OK"}, {404, "Not Found"}, {500, "Internal Server Error"}};
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasons.value(reply.status, "Status") + "\r\n";
        head += "Content-Type: " + reply.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        if (reply.dropMidway) {
            socket->write(reply.body.left(reply.body.size() / 2));
            socket->flush();
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(50, socket, [guard] {
                if (guard)
                    guard->abort();
            });
            return;
        }
        socket->write(reply.body);
        socket->disconnectFromHost();
    }

    LocalHttpServer &m_owner;
    QTcpServer *m_server = nullptr;
};

LocalHttpServer::LocalHttpServer()
{
    m_thread.start();
    m_worker = new LocalHttpServerWorker(*this);
    m_worker->moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
}

LocalHttpServer::~LocalHttpServer()
{
    QMetaObject::invokeMethod(m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QUrl LocalHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path.startsWith(u'/') ? path : u'/' + path));
}

void LocalHttpServer::route(const QString &path, const HttpReply &reply)
{
    const QMutexLocker lock(&m_mutex);
    m_routes.insert(path, reply);
}

QList<HttpRequestSeen> LocalHttpServer::requests() const
{
    const QMutexLocker lock(&m_mutex);
    return m_requests;
}

HttpReply LocalHttpServer::replyOf(const QByteArray &path) const
{
    const QMutexLocker lock(&m_mutex);
    const auto found = m_routes.constFind(QString::fromUtf8(path));
    if (found != m_routes.constEnd())
        return *found;
    HttpReply missing;
    missing.status = 404;
    missing.body = "not found";
    return missing;
}

void LocalHttpServer::record(const HttpRequestSeen &request)
{
    const QMutexLocker lock(&m_mutex);
    m_requests.append(request);
}

QUrl LocalHttpServer::unusedPortUrl(const QString &path)
{
    quint16 port = 0;
    {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0))
            port = probe.serverPort();
    }
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path.startsWith(u'/') ? path : u'/' + path));
}
