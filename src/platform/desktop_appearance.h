#pragma once

#include <memory>

#include <QObject>

namespace ovra {

// Whether the desktop asks programs for a dark appearance, and when that changes. A desktop
// that cannot tell counts as light.
class DesktopAppearance : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool isDark() = 0;

signals:
    // The desktop's choice changed; isDark() gives the new one.
    void changed();
};

std::shared_ptr<DesktopAppearance> desktopAppearance();
void setDesktopAppearance(std::shared_ptr<DesktopAppearance> instance);

std::shared_ptr<DesktopAppearance> createPlatformDesktopAppearance();

} // namespace ovra
