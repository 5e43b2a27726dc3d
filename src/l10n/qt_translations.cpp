/*
 * Keeps at most one Qt base-library translator installed, following the name of the serving
 * catalogue. Each call removes the previous translator unless the name is unchanged, so the
 * application never holds two of these at once.
 */
#include "l10n/qt_translations.h"

#include <memory>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ovra::l10n {
namespace {

struct Installed
{
    std::unique_ptr<QTranslator> translator;
    QString name;
};

Installed &installedState()
{
    static Installed state;
    return state;
}

} // namespace

bool QtTranslations::follow(const QString &catalogueName)
{
    Installed &state = installedState();
    if (state.translator && state.name == catalogueName)
        return true;
    if (state.translator) {
        QCoreApplication::removeTranslator(state.translator.get());
        state.translator.reset();
        state.name.clear();
    }
    // English, an empty name and a missing application object leave no translator installed and
    // answer false.
    if (catalogueName.isEmpty() || catalogueName == u"en" || !QCoreApplication::instance())
        return false;
    auto translator = std::make_unique<QTranslator>();
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // On a failed load or install the new translator is destroyed, and installed() reports an
    // empty name.
    if (!translator->load(QStringLiteral("qtbase_") + catalogueName, dir))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    state.translator = std::move(translator);
    state.name = catalogueName;
    return true;
}

QString QtTranslations::installed()
{
    return installedState().name;
}

} // namespace ovra::l10n
