/*
 * Installs and checks the helper service on Windows, and presents the result as an authorization
 * step. checkService queries the service and, when it reports running, also pings the helper.
 * registerService runs a single elevated cmd.exe command built by registerCommandLine and then
 * re-checks. System wraps these, treating a running helper service as the admin state.
 */
#include "services/windows_facade.h"

#include <QStringList>

#include "common/timing.h"
#include "platform/elevation.h"
#include "platform/os_facts.h"
#include "platform/service_control.h"
#include "services/app_path.h"
#include "services/common_print.h"
#include "services/request.h"

#include <qcoro/qcorotimer.h>

namespace ovra {

QCoro::Task<WindowsHelperServiceStatus> Windows::checkService()
{
    const std::shared_ptr<ServiceControl> control = serviceControl();
    const ServiceQuery query = co_await control->query(kHelperServiceName);
    // A failing query counts as no service at all; a query that succeeds without "RUNNING" in its
    // output counts as presence without pinging.
    if (query.exitCode != 0)
        co_return WindowsHelperServiceStatus::none;
    if (!query.output.contains(QLatin1String("RUNNING")))
        co_return WindowsHelperServiceStatus::presence;
    const bool answers = co_await request().pingHelper();
    co_return answers ? WindowsHelperServiceStatus::running : WindowsHelperServiceStatus::presence;
}

QString Windows::registerCommandLine(WindowsHelperServiceStatus status, const QString &helperPath)
{
    QStringList words{QStringLiteral("/c")};
    // For presence, the command force-ends the service's executable and deletes the service first.
    // The "&" separators let each step run even when the previous one failed.
    if (status == WindowsHelperServiceStatus::presence) {
        words << QStringLiteral("taskkill") << QStringLiteral("/F") << QStringLiteral("/IM")
              << kHelperServiceName + QStringLiteral(".exe") << QStringLiteral("&")
              << QStringLiteral("sc") << QStringLiteral("delete") << kHelperServiceName
              << QStringLiteral("&");
    }
    // "&&" starts the service only when creation succeeded; the space after "binPath=" and
    // "start=" is required by sc.
    words << QStringLiteral("sc") << QStringLiteral("create") << kHelperServiceName
          << QStringLiteral("binPath= \"%1\"").arg(helperPath) << QStringLiteral("start= auto")
          << QStringLiteral("&&") << QStringLiteral("sc") << QStringLiteral("start")
          << kHelperServiceName;
    return words.join(QLatin1Char(' '));
}

QCoro::Task<bool> Windows::registerService()
{
    const WindowsHelperServiceStatus status = co_await checkService();
    if (status == WindowsHelperServiceStatus::running)
        co_return true;
    const bool started =
        runas(QStringLiteral("cmd.exe"), registerCommandLine(status, AppPath::helperPath()));
    // Waits for the shell to act, then makes up to three back-to-back checks and stops at the
    // first running result.
    co_await QCoro::sleepFor(timing::kRegisterServiceSettle.get());
    WindowsHelperServiceStatus last = WindowsHelperServiceStatus::none;
    for (int attempt = 0; attempt < 3; ++attempt) {
        last = co_await checkService();
        if (last == WindowsHelperServiceStatus::running)
            break;
    }
    // Both conditions must hold, so a failed elevation gives false even if a service from before
    // is found running.
    co_return started &&last == WindowsHelperServiceStatus::running;
}

bool Windows::runas(const QString &program, const QString &arguments)
{
    const int code = elevation()->runas(program, arguments);
    commonPrint().log(
        QStringLiteral("windows runas: %1 %2 resultCode:%3")
            .arg(program, arguments, QString::number(code)),
        LogLevel::warning);
    // Only codes above 32 count as a successful launch; this does not wait for the program or see
    // its outcome.
    return code > 32;
}

Windows &windows()
{
    static Windows instance;
    return instance;
}

int System::version() const
{
    return osFacts()->majorVersion();
}

QCoro::Task<bool> System::checkIsAdmin()
{
    // "Admin" here means only that the helper service runs and answers.
    const WindowsHelperServiceStatus status = co_await windows().checkService();
    co_return status == WindowsHelperServiceStatus::running;
}

QCoro::Task<AuthorizeCode> System::authorizeCore()
{
    // Awaited values are named first: GCC 12 mishandles co_await inside conditions.
    const bool admin = co_await checkIsAdmin();
    // none means nothing had to be done; otherwise the result of registration maps to success or
    // error.
    if (admin)
        co_return AuthorizeCode::none;
    const bool registered = co_await windows().registerService();
    co_return registered ? AuthorizeCode::success : AuthorizeCode::error;
}

System &system()
{
    static System instance;
    return instance;
}

} // namespace ovra
