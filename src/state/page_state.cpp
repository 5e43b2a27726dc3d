/*
 * Debug text and copy-and-modify helpers for the app-bar state. Each helper returns a changed
 * copy, so a scaffold can swap the whole value and compare it with operator==.
 */
#include "state/page_state.h"

namespace ovra {

namespace {
QString optionalText(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}
} // namespace

QString AppBarSearchState::toString() const
{
    // Only whether a search handler is set gets printed, as Closure or null.
    return QStringLiteral("AppBarSearchState(onSearch: %1, autoAddSearch: %2, query: %3)")
        .arg(onSearch ? QStringLiteral("Closure") : QStringLiteral("null"),
             autoAddSearch ? QStringLiteral("true") : QStringLiteral("false"), optionalText(query));
}

AppBarSearchState AppBarSearchState::entered() const
{
    AppBarSearchState next = *this;
    // An empty but present query marks search mode; the reset() in left() is what ends it.
    next.query = QString(QLatin1String(""));
    return next;
}

AppBarSearchState AppBarSearchState::left() const
{
    AppBarSearchState next = *this;
    next.query.reset();
    return next;
}

QString AppBarState::toString() const
{
    QStringList actionTexts;
    // Actions are printed by their class name; a null pointer prints null.
    for (const QObject *action : actions)
        actionTexts << (action ? QString::fromLatin1(action->metaObject()->className())
                               : QStringLiteral("null"));
    return QStringLiteral("AppBarState(actions: [%1], searchState: %2, editState: %3)")
        .arg(actionTexts.join(QStringLiteral(", ")),
             searchState ? searchState->toString() : QStringLiteral("null"),
             optionalText(editState));
}

AppBarState AppBarState::forSearch(const std::optional<AppBarSearchState> &searchState)
{
    // Only the search state is set; actions stay empty and editState stays none.
    AppBarState state;
    state.searchState = searchState;
    return state;
}

AppBarState AppBarState::withSearchState(const std::optional<AppBarSearchState> &searchState) const
{
    AppBarState next = *this;
    next.searchState = searchState;
    return next;
}

} // namespace ovra
