#pragma once

#include <QByteArray>
#include <QMap>
#include <QTcpServer>
#include <QUrl>

// A small web server on 127.0.0.1 for page tests: each path answers with a status and a body.
class LoopbackHttp : public QTcpServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/html; charset=utf-8";
    };

    LoopbackHttp();
    void serve(const QString& path, Reply reply) { m_replies[path] = std::move(reply); }
    QUrl url(const QString& pathAndQuery) const;
    // The paths asked for so far (with their query).
    const QStringList& requests() const { return m_requests; }

private:
    void answer(QTcpSocket* socket);

    QMap<QString, Reply> m_replies;
    QStringList m_requests;
};
