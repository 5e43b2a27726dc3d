#pragma once

#include <QString>

namespace ovra::l10n {

// Qt's own texts (standard buttons, file and colour dialogs, context menus) in the language of the
// catalogue that serves the current locale, from the translations installed with Qt.
class QtTranslations
{
public:
    // Installs qtbase_<name>.qm for a catalogue other than "en" and removes the one installed
    // before; English, an empty name, a missing file or no application object leave Qt's own
    // English. Returns whether a translation is installed afterwards.
    static bool follow(const QString &catalogueName);
    // The catalogue name whose translation is installed; empty when none is.
    static QString installed();
};

} // namespace ovra::l10n
