// Posix has no Windows service manager: the services and their states are read from the state
// file "services.json" ({"<name>": "RUNNING" or "STOPPED"}), which a person or a script writes,
// and the answer is printed the way "sc query" prints it.

#include "platform/service_control.h"

#include "platform/posix/state_file.h"

namespace ovra {
namespace {

// "sc query" exits with this code for a service it does not know.
constexpr int kServiceDoesNotExist = 1060;

class PosixServiceControl final : public ServiceControl
{
public:
    QCoro::Task<ServiceQuery> query(const QString &service) override
    {
        const auto state = posix::readStateFile(QStringLiteral("services"));
        const auto it = state.find(service.toStdString());
        if (it == state.end() || !it->is_string()) {
            co_return ServiceQuery{
                kServiceDoesNotExist,
                QStringLiteral("[SC] EnumQueryServicesStatus:OpenService FAILED 1060:\n\n"
                               "The specified service does not exist as an installed service.\n")};
        }
        const QString status = QString::fromStdString(it->get<std::string>());
        const int code = status == QLatin1String("RUNNING") ? 4 : 1;
        co_return ServiceQuery{0,
                               QStringLiteral("\nSERVICE_NAME: %1\n"
                                              "        TYPE               : 10  WIN32_OWN_PROCESS\n"
                                              "        STATE              : %2  %3\n")
                                   .arg(service)
                                   .arg(code)
                                   .arg(status)};
    }
};

} // namespace

std::shared_ptr<ServiceControl> createPlatformServiceControl()
{
    return std::make_shared<PosixServiceControl>();
}

} // namespace ovra
