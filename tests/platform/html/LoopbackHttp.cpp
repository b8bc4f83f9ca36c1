/*
 * Serves fixed HTTP replies from a loopback port chosen by the system. The constructor wires each
 * accepted socket to answer, and deletes the socket once it disconnects. answer gathers request
 * bytes until the header ends and records the request target. It then looks up the reply by path,
 * ignoring the query, and closes the connection after writing.
 */
#include "LoopbackHttp.h"

#include <QTcpSocket>

LoopbackHttp::LoopbackHttp()
{
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QUrl LoopbackHttp::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(pathAndQuery));
}

void LoopbackHttp::answer(QTcpSocket* socket)
{
    // Bytes are kept in a socket property across readyRead calls, so a request split over several
    // packets is answered only once its blank line arrives.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    const QString target = line.size() > 1 ? QString::fromUtf8(line[1]) : QString();
    m_requests.append(target);
    const QString path = target.section(u'?', 0, 0);
    // An unregistered path gets a 404 with a small HTML body, so a test can tell a wrong address
    // from a served one.
    const Reply reply = m_replies.value(path, Reply{404, "<html><body>missing</body></html>"});
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status == 200 ? " OK" : " Error") + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
           "\r\nConnection: close\r\n\r\n" + reply.body;
    socket->write(out);
    socket->disconnectFromHost();
}
