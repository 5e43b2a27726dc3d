/*
 * Resolves the view's locale from the language setting and the platform's, and loads the matching
 * message catalogue whenever the setting changes. The setting is read through a derived value over
 * the app settings' notifier, so the listener gets the locale field; on a successful load it
 * records the locale and posts a language-change event to the application.
 */
#include "ui/shell/locale_manager.h"

#include <QCoreApplication>
#include <QEvent>

#include "app/global_state.h"
#include "state/notifiers.h"
#include "common/app_log.h"
#include "common/exception_text.h"
#include "common/utils.h"
#include "l10n/app_localization_delegate.h"
#include "l10n/app_localizations.h"

namespace ovra {

l10n::Locale viewLocaleFor(const std::optional<QString> &setting, const l10n::Locale &platform)
{
    l10n::Locale wanted = platform;
    // When the setting yields no locale parts, the platform's locale is kept as the wish.
    if (const std::optional<LocaleParts> parts = utils().getLocaleForString(setting))
        wanted = l10n::Locale{parts->languageCode, parts->scriptCode, parts->countryCode};
    return AppLocalizationDelegate::resolve({wanted});
}

LocaleManager::LocaleManager(const ViewModelContext &state, l10n::Locale platform, QObject *parent)
    : QObject(parent)
    , m_platform(std::move(platform))
    , m_setting([&config = state.config] { return config.appSetting.locale; },
                state.notifiers.settings.appSetting)
{
    listen(
        m_setting,
        [this](const std::optional<std::optional<QString>> &, const std::optional<QString> &next) {
            const l10n::Locale locale = viewLocaleFor(next, m_platform);
            try {
                // If loading throws, neither the record nor the event below happens; the warning
                // names the locale.
                AppLocalizations::load(locale);
                // Recorded only after success, so loaded() names the catalogue in use.
                m_loaded = locale;
                // Views holding texts re-read them on this event; Qt sends it itself only when
                // one of its own translations comes or goes, which English never has.
                if (QCoreApplication::instance())
                    QCoreApplication::postEvent(QCoreApplication::instance(),
                                                new QEvent(QEvent::LanguageChange));
            } catch (...) {
                // The texts stay in the language loaded before.
                appLog(AppLogLevel::warning, QStringLiteral("cannot load the %1 texts: %2")
                                              .arg(locale.toString(),
                                                   exceptionText(std::current_exception())));
            }
        },
        true, this);
}

LocaleManager::~LocaleManager() = default;

} // namespace ovra
