/*
 * Logs, at warning level, the error a detached task ended with, together with the operation's
 * name.
 */
#include "common/async.h"

#include "common/app_log.h"
#include "common/exception_text.h"

namespace ovra::detail {

void logDetachedFailure(const std::exception_ptr &error, const QString &what)
{
    appLog(AppLogLevel::warning,
           QStringLiteral("exception: %1 (in %2)").arg(exceptionText(error), what));
}

} // namespace ovra::detail
