#pragma once

#include <memory>

#include <QList>
#include <QObject>

#include "common/enum_table.h"

namespace ovra {

OVRA_ENUM(ConnectivityKind, bluetooth, wifi, ethernet, mobile, vpn, other, none)

// The kinds of network connection that are active, and their changes. A change is reported only
// when the list differs from the one reported last.
class Connectivity : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<ConnectivityKind> current() = 0;
    // Starts following the system's network service where there is one. Loading it takes a
    // while, so the program asks for it once its window shows; until then, and without one,
    // the interfaces are polled.
    virtual void followSystemService() {}

signals:
    void changed(const QList<ConnectivityKind> &kinds);
};

std::shared_ptr<Connectivity> connectivity();
void setConnectivity(std::shared_ptr<Connectivity> instance);

std::shared_ptr<Connectivity> createPlatformConnectivity();

} // namespace ovra
