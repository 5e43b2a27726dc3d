#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "model/enums.h"
#include "model/group.h"

// What the proxies page's tab view, list view and cards share: the delay tests and the card,
// header and scroll geometry.

namespace ovra {

struct ViewModelContext;

// The height of one line of text in the styles the cards and headers use, in logical pixels.
// The view layer measures them with the current fonts and text scale.
struct TextHeights
{
    double bodyMedium = 20;
    double bodySmall = 16;
    double labelSmall = 14;
    double titleMedium = 22;

    bool operator==(const TextHeights &) const = default;
};

// Tests one proxy (a group name is followed to the proxy it uses) against the group's test URL
// (none or empty: the application's). Sets the testing marker 0 before it first waits, and always
// ends by storing the answer under the tested name and URL: -1 when the core fails or answers
// for another proxy or URL, so no marker is left behind. Never throws.
QCoro::Task<> proxyDelayTest(ViewModelContext context, QString proxyName,
                             std::optional<QString> testUrl);

// Tests every name once (first occurrence order): every marker is set and every request sent
// before anything is awaited; the answers are awaited in groups of 100; then the sort counter is
// bumped once, also for an empty list or when tests fail. Never throws.
QCoro::Task<> delayTest(ViewModelContext context, QStringList names,
                        std::optional<QString> testUrl);

// The names of the proxies, in order.
QStringList proxyNames(const QList<Proxy> &proxies);

// The height of one proxy card.
double getItemHeight(ProxyCardType cardType, const TextHeights &heights);
// The height of one group header of the list view.
double listHeaderHeight(const TextHeights &heights);
// The offset of the row holding the selected proxy inside a group's card grid (row 0 gives -8;
// a selected name that is none or not among `names` counts as index 0).
double getScrollToSelectedOffset(const std::optional<QString> &selected, const QStringList &names,
                                 int columns, double itemHeight);

} // namespace ovra
