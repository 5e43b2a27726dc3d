#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QList>
#include <QPair>
#include <QUrl>

// A loopback HTTP(S) server for tests: every request is recorded and answered by the handler
// (or held without an answer, to test time-outs).
class StubServer
{
public:
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers; // repeated names are sent repeatedly
        bool hold = false;                            // never answer
    };
    struct Seen
    {
        QByteArray method;
        QString path;
        QByteArray userAgent;
        QByteArray contentType;
        QByteArray body;
    };
    using Handler = std::function<Reply(const QHttpServerRequest &)>;

    // With `tls`, serves HTTPS with the test certificate under tests/data/services/tls, whose
    // root a client must be given to trust it.
    explicit StubServer(bool tls = false);
    ~StubServer();

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void reply(Reply fixed)
    {
        m_handler = [fixed](const QHttpServerRequest &) { return fixed; };
    }

    quint16 port() const { return m_port; }
    QString hostPort() const;
    QUrl url(const QString &path) const;
    const QList<Seen> &seen() const { return m_seen; }

    static QString testRootPath();

private:
    QHttpServer m_server;
    Handler m_handler;
    quint16 m_port = 0;
    bool m_tls = false;
    QList<Seen> m_seen;
    std::deque<QHttpServerResponder> m_held;
};
