/*
 * Implements the test HTTP(S) server. The constructor loads the test certificate and key when TLS
 * is on and sends every request to one missing handler. That handler records the request, asks the
 * current Reply handler for an answer, and then either writes the answer or keeps the responder in
 * m_held so that no answer is written. Finally it listens on a loopback port that the system
 * picks.
 */
#include "services/support/stub_server.h"

#include <QFile>
#include <QHttpServerResponse>
#include <QSslCertificate>
#include <QSslKey>

#include "support/test_support.h"

StubServer::StubServer(bool tls)
    : m_tls(tls)
{
    // Until a test sets a handler, every request gets 404 "not found".
    m_handler = [](const QHttpServerRequest &) { return Reply{404, "not found", {}, false}; };
    if (tls) {
        const QByteArray cert = ovra::test::readData(QStringLiteral("services/tls/server.pem"));
        const QByteArray key = ovra::test::readData(QStringLiteral("services/tls/server.key"));
        // The key is read as an EC key in PEM form.
        m_server.sslSetup(QSslCertificate(cert, QSsl::Pem), QSslKey(key, QSsl::Ec, QSsl::Pem));
    }
    m_server.setMissingHandler([this](const QHttpServerRequest &request,
                                      QHttpServerResponder &&responder) {
        // Each request is recorded before the handler runs, so it appears in seen() even when it
        // is held. Methods other than GET and POST are recorded as OTHER.
        m_seen.push_back({request.method() == QHttpServerRequest::Method::Get    ? "GET"
                          : request.method() == QHttpServerRequest::Method::Post ? "POST"
                                                                                 : "OTHER",
                          request.url().path(), request.value("User-Agent"),
                          request.value("Content-Type"), request.body()});
        const Reply reply = m_handler(request);
        if (reply.hold) {
            m_held.push_back(std::move(responder));
            return;
        }
        QHttpServerResponse response(reply.body,
                                     static_cast<QHttpServerResponse::StatusCode>(reply.status));
        for (const auto &[name, value] : reply.headers)
            response.addHeader(name, value);
        response.write(std::move(responder));
    });
    // Port 0 lets the system choose a free port. The port listen returns is what port(),
    // hostPort() and url() report.
    m_port = m_server.listen(QHostAddress::LocalHost, 0);
}

StubServer::~StubServer() = default;

QString StubServer::hostPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QUrl StubServer::url(const QString &path) const
{
    return QUrl(
        QStringLiteral("%1://%2%3")
            .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"), hostPort(), path));
}

// The root certificate a client must trust to accept the server's TLS certificate.
QString StubServer::testRootPath()
{
    return ovra::test::dataPath(QStringLiteral("services/tls/ca.pem"));
}
