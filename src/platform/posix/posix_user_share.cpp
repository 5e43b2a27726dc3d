// Posix desktops have no one share facility. Files are handed over the way the desktop offers:
// the folder holding them opens in the file manager (xdg-open), from where they can be sent on;
// without a desktop opener the share fails, so the user is told. Each share is also recorded in
// the state file "share.json" (the last few, newest last) so a person and a test can see what was
// handed over. Saving goes to the documents folder.

#include "platform/user_share.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/platform_error.h"
#include "platform/posix/state_file.h"

namespace ovra {
namespace {

constexpr std::size_t kRecordedShares = 20;

class PosixUserShare final : public UserShare
{
public:
    QString desktopDirectory() override
    {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty() || !QDir().mkpath(documents))
            throw PlatformError("no documents folder");
        return documents;
    }

    void shareText(const QString &text, const QString &subject) override
    {
        record(nlohmann::ordered_json{
            {"kind", "text"}, {"subject", subject.toStdString()}, {"text", text.toStdString()}});
    }

    void shareFiles(const QStringList &paths, const QString &text) override
    {
        if (paths.isEmpty())
            return;
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        const QString folder = QFileInfo(paths.first()).absolutePath();
        if (opener.isEmpty() || !QProcess::startDetached(opener, {folder}))
            throw PlatformError("no desktop opener to hand the files to");
        nlohmann::ordered_json files = nlohmann::ordered_json::array();
        for (const QString &path : paths)
            files.push_back(path.toStdString());
        record(nlohmann::ordered_json{
            {"kind", "files"}, {"files", std::move(files)}, {"text", text.toStdString()}});
    }

private:
    static void record(nlohmann::ordered_json entry)
    {
        auto state = posix::readStateFile(QStringLiteral("share"));
        auto shares = state.value("shares", nlohmann::ordered_json::array());
        if (!shares.is_array())
            shares = nlohmann::ordered_json::array();
        entry["at"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
        shares.push_back(std::move(entry));
        while (shares.size() > kRecordedShares)
            shares.erase(shares.begin());
        state["shares"] = std::move(shares);
        posix::writeStateFile(QStringLiteral("share"), state);
    }
};

} // namespace

std::shared_ptr<UserShare> createPlatformUserShare()
{
    return std::make_shared<PosixUserShare>();
}

} // namespace ovra
