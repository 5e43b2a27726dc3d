#pragma once

#include <memory>
#include <optional>

#include <QtGlobal>

namespace ovra {

// Facts about the operating system that the program reads but never changes.
class OsFacts
{
public:
    virtual ~OsFacts() = default;
    // The major version number of the system (10 on Windows 10 and 11).
    virtual int majorVersion() = 0;
    // The user's text scale factor (1 when none is set).
    virtual double textScale() = 0;
    // The system accent colour as 0xAARRGGBB, none when the system has none.
    virtual std::optional<quint32> accentColor() = 0;
};

std::shared_ptr<OsFacts> osFacts();
void setOsFacts(std::shared_ptr<OsFacts> instance);

std::shared_ptr<OsFacts> createPlatformOsFacts();

} // namespace ovra
