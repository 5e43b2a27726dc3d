#include "app/service_entry.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QtDebug>

#include "app/app_core.h"
#include "app/core_run.h"
#include "app/global_state.h"
#include "common/app_log.h"
#include "l10n/app_localization_delegate.h"
#include "l10n/app_localizations.h"
#include "services/preferences.h"

namespace ovra {

namespace {

// The catalogue of the platform's language, English when that language has none.
void loadPlatformCatalogue()
{
    try {
        AppLocalizations::load(
            AppLocalizationDelegate::resolve({l10n::Locale::fromQLocale(QLocale::system())}));
    } catch (...) {
        AppLocalizations::load(l10n::Locale{QStringLiteral("en"), std::nullopt, std::nullopt});
    }
}

} // namespace

QCoro::Task<> runHeadlessService(CoreRun &run, int version)
{
    GlobalState &state = run.state();
    if (!QCoreApplication::instance()) {
        appLog(AppLogLevel::error, QStringLiteral("service entry called without an application"));
        co_return;
    }
    state.isService = true;

    bool corrupt = false;
    QString corruptText;
    try {
        auto init = state.init();
        co_await init;
    } catch (const CorruptPreferencesException &e) {
        corrupt = true;
        corruptText = QString::fromUtf8(e.what());
    }
    if (corrupt) {
        qDebug().noquote()
            << QStringLiteral("service boot aborted, corrupt preferences: %1").arg(corruptText);
        loadPlatformCatalogue();
        co_return;
    }

    auto preload = state.core().preload();
    co_await preload;
    auto init = state.core().init(version);
    co_await init;

    ClashConfig patch = state.config.patchClashConfig;
    patch.tun.enable = false;
    const SetupState setup = state.getSetupState(state.config.currentProfileId);
    // Not waited for: the listeners are asked to start as soon as the configuration request
    // has gone out, without waiting for its answer.
    run.setupConfig(std::move(patch), setup, [run = QPointer<CoreRun>(&run)] {
        if (run)
            run->handleStart();
    });
}

} // namespace ovra
