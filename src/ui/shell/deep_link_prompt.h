#pragma once

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace ovra {

class AppUi;

// The question asked before a deep link's profile is imported: it names the host the profile
// comes from and says that every other profile will be replaced (the import replaces them all).
// The host is shown as Qt decodes it for display: internationalised names only for domains
// whose registries guard against look-alike letters.
QString deepLinkPromptTitle();
QString deepLinkPromptText(const QUrl &address);

// Asks through `ui` (the installed one when none); true only when the user confirmed.
QCoro::Task<bool> confirmDeepLinkImport(QUrl address, AppUi *ui = nullptr);

} // namespace ovra
