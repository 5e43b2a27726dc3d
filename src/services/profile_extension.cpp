/*
 * Downloads, validates and stores profile files. update fetches the profile URL and reads its
 * content-disposition and subscription-userinfo headers through singleHeader, which refuses any
 * header that appears repeated. It fills in the label and subscription info, then hands the body
 * to saveFile. saveFile resolves the path, has a ProfileValidator such as CoreProfileValidator
 * check the bytes, writes them atomically on a worker thread and stamps the update time. getFile,
 * check and checkAndUpdate use the same per-id path from AppPath.
 */
#include "services/profile_extension.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "common/utils.h"
#include "core/core_controller.h"
#include "model/local_date_time.h"
#include "model/subscription_info.h"
#include "platform/atomic_file.h"
#include "platform/platform_error.h"
#include "services/app_path.h"
#include "services/request.h"

namespace ovra {
namespace {

// Qt joins a header that came more than once into one value with ", ". Neither header has a
// list form: a comma outside a quoted string means the header was repeated.
bool hasJoinedValues(const QByteArray &value)
{
    // For example, a, b has an unquoted comma and counts as joined, while "a,b" does not; inside
    // quotes a backslash skips the next character, so an escaped quote does not end the quoted
    // part.
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (quoted && c == '\\') {
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            return true;
        }
    }
    return false;
}

std::optional<QString> singleHeader(const HttpResponse &response, const QByteArray &name)
{
    int count = 0;
    std::optional<QByteArray> value;
    for (const auto &[key, headerValue] : response.headers) {
        // Names are compared case-insensitively, so Content-Disposition matches too.
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            ++count;
            value = headerValue;
        }
    }
    // Two separate entries, or one joined value, throw; a single clean value is decoded as UTF-8,
    // and an absent header answers none.
    if (count > 1 || (value && hasJoinedValues(*value)))
        throw DuplicateHeaderError(name);
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(*value);
}

} // namespace

DuplicateHeaderError::DuplicateHeaderError(const QByteArray &header)
    : std::runtime_error("the response carries the header \"" + header.toStdString() +
                         "\" more than once")
{}

CoreProfileValidator::CoreProfileValidator(CoreController &controller)
    : m_controller(controller)
{}

QCoro::Task<QString> CoreProfileValidator::validateConfigFormBytes(QByteArray bytes)
{
    co_return co_await m_controller.validateConfigFromBytes(std::move(bytes));
}

ProfileExtension::ProfileExtension(ProfileValidator &validator, Request &request, AppPath &paths)
    : m_validator(validator)
    , m_request(request)
    , m_paths(paths)
{}

QCoro::Task<Profile> ProfileExtension::update(Profile profile)
{
    const HttpResponse response = co_await m_request.getFileResponseForUrl(profile.url);
    // Both headers are checked before anything changes, so a repeated header aborts the update
    // with nothing written.
    const std::optional<QString> disposition = singleHeader(response, "content-disposition");
    const std::optional<QString> userInfo = singleHeader(response, "subscription-userinfo");

    Profile next = profile;
    // An existing label is kept; otherwise the file name from the disposition header is used,
    // falling back to the profile id.
    if (!next.label) {
        const std::optional<QString> fileName = utils().getFileNameForDisposition(disposition);
        next.label = fileName ? *fileName : profile.id;
    }
    // The subscription info is recomputed on every update from this header, present or not.
    next.subscriptionInfo = SubscriptionInfo::formHString(userInfo);
    QByteArray body = response.body;
    co_return co_await saveFile(std::move(next), std::move(body));
}

QCoro::Task<Profile> ProfileExtension::saveFile(Profile profile, QByteArray bytes)
{
    // The path first: an id that would leave the profiles folder fails before the core is asked.
    const QString path = m_paths.getProfilePath(profile.id);
    const QString message = co_await m_validator.validateConfigFormBytes(bytes);
    // An empty message means the bytes were accepted; any other text is thrown, and nothing is
    // written.
    if (!message.isEmpty())
        throw std::runtime_error(message.toStdString());
    // The write runs on a worker with its inputs copied in; an error comes back as text.
    // (Named first: GCC 12 destroys temporaries of a co_await expression twice.)
    auto write = [path, bytes]() -> QString {
        try {
            writeFileAtomically(path, bytes);
            return QString();
        } catch (const std::exception &failure) {
            return QString::fromUtf8(failure.what());
        }
    };
    QFuture<QString> written = QtConcurrent::run(std::move(write));
    const QString error = co_await written;
    if (!error.isEmpty())
        throw PlatformError(error.toStdString());
    // The timestamp is set only after the write has succeeded.
    profile.lastUpdateDate = LocalDateTime::now();
    co_return profile;
}

QString ProfileExtension::getFile(const Profile &profile)
{
    const QString path = m_paths.getProfilePath(profile.id);
    // A missing file is created empty, so the caller gets either the path of an existing file or
    // an exception.
    if (!QFileInfo::exists(path))
        writeFileAtomically(path, QByteArray());
    return path;
}

bool ProfileExtension::check(const Profile &profile)
{
    return QFileInfo::exists(m_paths.getProfilePath(profile.id));
}

QCoro::Task<void> ProfileExtension::checkAndUpdate(Profile profile)
{
    // Nothing is fetched when the file already exists or the profile has no URL.
    if (check(profile) || profile.url.isEmpty())
        co_return;
    co_await update(std::move(profile));
}

} // namespace ovra
