#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "app/app_account.h"

namespace ovra {

class GlobalState;

// The update check at start-up: fetches the manifest, compares its Windows release with the
// running version and offers the download when the release is newer. A manifest that cannot
// be fetched or read counts as no update.
class UpdateCheck : public QObject
{
public:
    using FetchManifest = std::function<QCoro::Task<std::optional<Json>>()>;

    UpdateCheck(GlobalState &state, FetchManifest fetch, QObject *parent);

    // Nothing when the setting is off or there is no manifest to fetch.
    QCoro::Task<> run();

    // -1 when local is older than remote, 1 when newer, 0 when the parts both have are equal.
    // Throws when a compared part is not a whole number.
    static int compareVersion(const QString &local, const QString &remote);

private:
    static void offer(UpdateRelease release);

    GlobalState &m_state;
    FetchManifest m_fetch;
};

} // namespace ovra
