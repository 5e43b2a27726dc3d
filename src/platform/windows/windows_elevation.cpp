// Elevation through the shell's "runas" verb (see win_shell).

#include "platform/elevation.h"

#include <QDir>

#include "platform/windows/win_shell.h"

namespace ovra {
namespace {

class WindowsElevation final : public Elevation
{
public:
    int runas(const QString &program, const QString &arguments) override
    {
        return win::runas(QDir::toNativeSeparators(program).toStdWString(),
                          arguments.toStdWString());
    }
};

} // namespace

std::shared_ptr<Elevation> createPlatformElevation()
{
    return std::make_shared<WindowsElevation>();
}

} // namespace ovra
