#include "platform/os_facts.h"

#include <sys/utsname.h>

#include <QByteArray>
#include <QList>

namespace ovra {
namespace {

class PosixOsFacts final : public OsFacts
{
public:
    // The kernel's major release number.
    int majorVersion() override
    {
        utsname name{};
        if (uname(&name) != 0)
            return 0;
        return QByteArray(name.release).split('.').value(0).toInt();
    }
    // Desktops here scale the whole interface rather than the text alone.
    double textScale() override { return 1.0; }
    std::optional<quint32> accentColor() override { return std::nullopt; }
};

} // namespace

std::shared_ptr<OsFacts> createPlatformOsFacts()
{
    return std::make_shared<PosixOsFacts>();
}

} // namespace ovra
