#pragma once

#include <functional>

#include <QString>
#include <QUrl>

#include "model/enums.h"
#include "model/log.h"

namespace ovra {

// The application logger: "[APP] <text>" to the debug output and, once the application
// controller has installed its sink, as an entry of the in-app log list.
class CommonPrint
{
public:
    void log(const QString &text, LogLevel logLevel = LogLevel::info) const;

    // Hands every following line to `addLog` as a Log with its level, the prefixed payload and
    // the current time; an empty function goes back to the debug output alone.
    static void setLogReceiver(std::function<void(const Log &)> addLog);
};

const CommonPrint &commonPrint();

// A URL as it may be logged: scheme, host, port and path, without user, query or fragment.
QString logUrl(const QUrl &url);

} // namespace ovra
