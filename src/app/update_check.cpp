/*
 * Runs the start-up update check. The injected fetch yields the manifest, the app account reads
 * its Windows release from it, and compareVersion decides whether that release is newer than the
 * package version. When it is, offer starts a dialog coroutine that nobody awaits, and it opens
 * the download address only if the user accepts.
 */
#include "app/update_check.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <QPointer>
#include <QStringList>
#include <QUrl>

#include "app/app_ui.h"
#include "app/global_state.h"
#include "common/app_log.h"
#include "common/exception_text.h"
#include "l10n/app_localizations.h"

namespace ovra {

UpdateCheck::UpdateCheck(GlobalState &state, FetchManifest fetch, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_fetch(std::move(fetch))
{}

QCoro::Task<> UpdateCheck::run()
{
    if (!m_state.config.appSetting.autoCheckUpdate || !m_fetch)
        co_return;
    // The object may be destroyed while the fetch is awaited; this guard stops any use of m_state
    // after that.
    QPointer<UpdateCheck> self(this);
    auto fetch = m_fetch();
    const std::optional<Json> manifest = co_await std::move(fetch);
    if (!self || !manifest)
        co_return;
    // A manifest that does not read counts as no update.
    try {
        AppAccount *account = appAccount();
        if (!account)
            co_return;
        const std::optional<UpdateRelease> release = account->windowsRelease(*manifest);
        if (!release)
            co_return;
        // Only a strictly newer remote is offered: 1.2.3 against 1.2.10 compares 3 with 10 and
        // gives -1. A throw from compareVersion lands in the catch below.
        if (compareVersion(m_state.packageInfo.version, release->version) == -1)
            offer(*release);
    } catch (...) {
        appLog(AppLogLevel::info,
               QStringLiteral("update manifest: %1").arg(exceptionText(std::current_exception())));
    }
}

int UpdateCheck::compareVersion(const QString &local, const QString &remote)
{
    const QStringList localParts = local.split(QLatin1Char('.'));
    const QStringList remoteParts = remote.split(QLatin1Char('.'));
    // Only the parts both versions have are compared, so 1.2 and 1.2.5 come out equal.
    const qsizetype count = std::min(localParts.size(), remoteParts.size());
    for (qsizetype i = 0; i < count; ++i) {
        bool localOk = false;
        bool remoteOk = false;
        // Parts are compared as numbers after trimming, so 1.10 counts as newer than 1.9.
        const qlonglong a = localParts[i].trimmed().toLongLong(&localOk);
        const qlonglong b = remoteParts[i].trimmed().toLongLong(&remoteOk);
        if (!localOk || !remoteOk)
            throw std::invalid_argument("version part is not a whole number");
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}

void UpdateCheck::offer(UpdateRelease release)
{
    AppUi *ui = appUi();
    if (!ui)
        return;
    // The dialog is not waited for: start-up goes on.
    [](AppUi *ui, UpdateRelease release) -> QCoro::Task<> {
        const bool download = co_await ui->showUpdateDialog(
            appLocalizations.discoverNewVersion(),
            appLocalizations.appNewVersion(release.version) + QStringLiteral(" \n"),
            release.releaseNotes, appLocalizations.goDownload());
        if (!download)
            co_return;
        const QUrl url(release.downloadUrl, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // Only a valid http or https address is opened; any other scheme is dropped.
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            co_return;
        // The UI is looked up again after the dialog, since it may have gone while the dialog was
        // open.
        if (AppUi *current = appUi())
            current->openUrl(url);
    }(ui, std::move(release));
}

} // namespace ovra
