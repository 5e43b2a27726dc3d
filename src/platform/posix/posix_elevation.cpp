// Posix has no shell elevation verb: each request is recorded in the state file
// "elevation.json" (program and command line) and answered as handed over.

#include "platform/elevation.h"

#include <QDateTime>

#include "platform/posix/state_file.h"

namespace ovra {
namespace {

// A result code in the shell's success range.
constexpr int kRecordedResultCode = 42;

class PosixElevation final : public Elevation
{
public:
    int runas(const QString &program, const QString &arguments) override
    {
        try {
            auto state = posix::readStateFile(QStringLiteral("elevation"));
            auto &requests = state["requests"];
            if (!requests.is_array())
                requests = nlohmann::ordered_json::array();
            requests.push_back({
                {"program", program.toStdString()},
                {"arguments", arguments.toStdString()},
                {"at", QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString()},
            });
            posix::writeStateFile(QStringLiteral("elevation"), state);
        } catch (const std::exception &) {
            return 0; // the shell's "out of resources" code
        }
        return kRecordedResultCode;
    }
};

} // namespace

std::shared_ptr<Elevation> createPlatformElevation()
{
    return std::make_shared<PosixElevation>();
}

} // namespace ovra
