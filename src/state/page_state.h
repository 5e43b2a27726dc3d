#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QString>

#include "state/view_state_callback.h"

// The app-bar content and search mode of one page scaffold. The scaffold keeps its current
// `AppBarState` in a value holder and replaces it whole on every change.

namespace ovra {

struct AppBarSearchState
{
    // Called with the text on each change of the search field, and with "" when it is cleared.
    ViewCallback<const QString &> onSearch;
    // A search button among the app-bar actions while the page is not searching.
    bool autoAddSearch = true;
    // None: not searching; "" when search mode starts.
    std::optional<QString> query;

    bool operator==(const AppBarSearchState &) const = default;
    QString toString() const;

    bool isSearching() const { return query.has_value(); }
    // Search mode entered ("") or left (none), the handler and the flag kept.
    AppBarSearchState entered() const;
    AppBarSearchState left() const;
};

struct AppBarState
{
    // Extra actions; the scaffold takes its actions from its own parameters, so this stays empty.
    QList<QObject *> actions;
    std::optional<AppBarSearchState> searchState;
    // Nothing sets an edit state; it is kept so the record has its documented shape.
    std::optional<QString> editState;

    bool operator==(const AppBarState &) const = default;
    QString toString() const;

    // The state for a scaffold's search parameter when it is first built.
    static AppBarState forSearch(const std::optional<AppBarSearchState> &searchState);
    AppBarState withSearchState(const std::optional<AppBarSearchState> &searchState) const;
};

} // namespace ovra
