#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "l10n/locale_names.h"
#include "state/notifier.h"
#include "viewmodel/view_model_context.h"

namespace ovra {

class GlobalState;

// The locale the view shows: the language setting when it names one, else the platform's,
// resolved to one of the supported locales (English when the language has no catalogue).
l10n::Locale viewLocaleFor(const std::optional<QString> &setting, const l10n::Locale &platform);

// Keeps the message catalogue (and Qt's own texts) in the language the settings ask for. It is
// made before any view that shows texts, so its load runs first on a change of the setting
// and the views that rebuild on that change read the new language.
class LocaleManager : public QObject
{
public:
    LocaleManager(const ViewModelContext &state, l10n::Locale platform, QObject *parent = nullptr);
    ~LocaleManager() override;

    const l10n::Locale &loaded() const { return m_loaded; }

private:
    l10n::Locale m_platform;
    l10n::Locale m_loaded;
    Derived<std::optional<QString>> m_setting;
};

} // namespace ovra
