/*
 * Creates profiles, turns source URLs into text that can be shown, looks up profiles by id and
 * checks ids before they are used as file names. nextProfileId keeps one atomic value shared by
 * all threads, so ids stay unique within the process even when profiles are created concurrently.
 * profileFileName passes every id through checkedProfileId, which throws on an id that
 * isSafeProfileId rejects.
 */
#include "model/profile.h"

#include <atomic>

#include <QDateTime>
#include <QUrl>

#include "common/enum_table.h"

namespace ovra {

namespace {

std::atomic<qint64> lastProfileId{0};

// Milliseconds since the epoch, but never the same value twice in one process.
qint64 nextProfileId()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 last = lastProfileId.load();
    qint64 next = 0;
    // When another thread changes lastProfileId first, compare_exchange_weak reloads last and the
    // max is taken again. For example, with now 1000 and last 1000 the loop stores and returns
    // 1001.
    do {
        next = std::max(now, last + 1);
    } while (!lastProfileId.compare_exchange_weak(last, next));
    return next;
}

} // namespace

Profile Profile::normal(const QString &url)
{
    Profile profile;
    profile.id = QString::number(nextProfileId());
    profile.url = url;
    profile.autoUpdateDuration = std::chrono::hours(1);
    profile.autoUpdate = true;
    return profile;
}

QString Profile::urlText(const QString &url)
{
    if (url.isEmpty())
        return url;
    const QUrl parsed(url);
    // Text that does not parse as a URL with a scheme is replaced whole, so none of it reaches the
    // text form.
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return QStringLiteral("<unparsed url>");
    return parsed.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString();
}

std::optional<Profile> getProfile(const QList<Profile> &profiles, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const Profile &profile : profiles)
        if (profile.id == *id)
            return profile;
    return std::nullopt;
}

bool isSafeProfileId(const QString &id)
{
    // Any "..", even inside an id such as "a..b", is rejected, and the loop below rejects
    // separators, so the id stays a single name within the directory.
    if (id.isEmpty() || id == QLatin1String(".") || id.contains(QLatin1String("..")))
        return false;
    for (const QChar c : id) {
        // Separators of every platform, drive letters and control characters.
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

const QString &checkedProfileId(const QString &id)
{
    if (!isSafeProfileId(id))
        throw ArgumentError("unsafe profile id \"" + id.toStdString() + "\"");
    return id;
}

QString profileFileName(const QString &id)
{
    return checkedProfileId(id) + QStringLiteral(".yaml");
}

OVRA_RECORD_DEFINE(StandardOverwrite)
OVRA_RECORD_DEFINE(ScriptOverwrite)
OVRA_RECORD_DEFINE(Overwrite)
OVRA_RECORD_DEFINE(OverrideRule)
OVRA_RECORD_DEFINE(OverrideData)
OVRA_RECORD_DEFINE(Profile)

} // namespace ovra
