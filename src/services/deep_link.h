#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace ovra {

// The program's URL schemes, in the order they are registered.
inline const QStringList kUrlSchemes{QStringLiteral("ovra"), QStringLiteral("clashmeta"),
                                     QStringLiteral("korvena")};

// The profile address a deep link asks to import: the decoded "url" query parameter of a link
// whose host is exactly "install-config", as written. None for any other link, and for an
// address that is not an http or https URL with a host (a deep link comes from any web page,
// so nothing else is ever fetched or shown from it).
std::optional<QString> installConfigAddress(const QUrl &link);

// Delivers the links opened through the program's schemes (given on the command line of the
// first instance, or handed over by a second one) to one listener. Links that arrive before a
// listener is there wait for it.
class LinkManager : public QObject
{
    Q_OBJECT

public:
    using Listener = std::function<void(QString profileAddress)>;

    using QObject::QObject;

    // Replaces any earlier listener and hands it the links that were waiting.
    void initAppLinksListen(Listener onProfileAddress);
    // Ends the subscription; later links wait again.
    void destroy();
    bool isListening() const { return static_cast<bool>(m_listener); }

    // A link from the platform; anything that is not an importable install-config link is only
    // logged.
    void deliver(const QString &link);

private:
    Listener m_listener;
    QStringList m_waiting;
};

// The process-wide instance.
LinkManager &linkManager();

// The scheme links among command-line arguments (the shell starts the program with the link as
// its one argument).
QStringList schemeLinksOf(const QStringList &arguments);

} // namespace ovra
