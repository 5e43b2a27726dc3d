#pragma once

#include <QString>

#include "l10n/app_localizations.h"

namespace ovra {

// The message under a form field: a text of the catalogue without arguments, so that a form
// kept open shows it in the language of the moment.
using FieldMessage = QString (AppLocalizations::*)() const;

} // namespace ovra
