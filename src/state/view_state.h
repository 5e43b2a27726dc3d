#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include <QList>
#include <QString>

#include "app/app_state.h"
#include "model/enums.h"
#include "model/group.h"
#include "model/proxy_sort.h"
#include "model/record.h"

// The small immutable values that views and managers watch. A holder tells its listeners only
// when a recomputed value is unequal to the previous one, so the equality here (lists element by
// element, sets and maps by content) decides what gets rebuilt. None of them is stored.
//
// Three records of the same family live lower down because the application core builds them:
// `SetupState` (app/setup_state.h), `NetworkDetectionState` (app/detection_state.h) and
// `SelectedProxyState` (model/proxy_sort.h).

// Name, value equality, text form and hash, with the table code compiled once in the .cpp.
#define OVRA_VIEW_RECORD(Name)                                                                     \
    static constexpr std::string_view recordName = #Name;                                          \
    bool operator==(const Name &) const = default;                                                 \
    QString toString() const;                                                                      \
    std::size_t hashValue() const;

#define OVRA_VIEW_RECORD_DEFINE(Name)                                                              \
    QString Name::toString() const                                                                 \
    {                                                                                              \
        return ::ovra::recordText(*this);                                                          \
    }                                                                                              \
    std::size_t Name::hashValue() const                                                            \
    {                                                                                              \
        return ::ovra::hashRecord(*this);                                                          \
    }

namespace ovra {

// One entry of the home page's navigation. The view layer picks the page to build from `label`.
// One entry of the navigation. Its icon, title and whether the page is kept alive when another
// page shows belong to the page registry (ui/shell/page_registry.h), the one place for them.
struct NavigationItem
{
    PageLabel label = PageLabel::dashboard;
    // Unused by the navigation table (left empty); the entry's text comes from `label`.
    QString description;
    QString path;
    // The layouts that show the entry; none: the entry is hidden everywhere.
    QList<NavigationItemMode> modes;

    OVRA_VIEW_RECORD(NavigationItem)
    static auto fields()
    {
        using N = NavigationItem;
        return std::tuple{transientField("label", &N::label),
                          transientField("description", &N::description),
                          transientField("path", &N::path),
                          transientField("modes", &N::modes)};
    }
};

struct GroupsState
{
    QList<Group> value;

    OVRA_VIEW_RECORD(GroupsState)
    static auto fields() { return std::tuple{transientField("value", &GroupsState::value)}; }
};

struct NavigationItemsState
{
    QList<NavigationItem> value;

    OVRA_VIEW_RECORD(NavigationItemsState)
    static auto fields()
    {
        return std::tuple{transientField("value", &NavigationItemsState::value)};
    }
};

// What the system-proxy manager sets the operating system's proxy from.
struct ProxyState
{
    bool isStart = false;
    bool systemProxy = false;
    // The bypass domains (the misspelt name is the one every caller knows).
    QList<QString> bassDomain;
    qint64 port = 0;

    OVRA_VIEW_RECORD(ProxyState)
    static auto fields()
    {
        using P = ProxyState;
        return std::tuple{
            transientField("isStart", &P::isStart), transientField("systemProxy", &P::systemProxy),
            transientField("bassDomain", &P::bassDomain), transientField("port", &P::port)};
    }
};

// What the tray menu is built from.
struct TrayState
{
    Mode mode = Mode::rule;
    qint64 port = 0;
    bool autoLaunch = false;
    bool systemProxy = false;
    // The TUN setting, not whether TUN is in effect.
    bool tunEnable = false;
    bool isStart = false;
    std::optional<QString> locale;
    PlatformBrightness brightness = PlatformBrightness::light;
    // The groups shown for the mode, without current selections.
    QList<Group> groups;
    SelectedMap selectedMap;
    bool showTrayTitle = false;

    OVRA_VIEW_RECORD(TrayState)
    static auto fields()
    {
        using T = TrayState;
        return std::tuple{transientField("mode", &T::mode),
                          transientField("port", &T::port),
                          transientField("autoLaunch", &T::autoLaunch),
                          transientField("systemProxy", &T::systemProxy),
                          transientField("tunEnable", &T::tunEnable),
                          transientField("isStart", &T::isStart),
                          transientField("locale", &T::locale),
                          transientField("brightness", &T::brightness),
                          transientField("groups", &T::groups),
                          transientField("selectedMap", &T::selectedMap),
                          transientField("showTrayTitle", &T::showTrayTitle)};
    }
};

struct NavigationState
{
    PageLabel pageLabel = PageLabel::dashboard;
    QList<NavigationItem> navigationItems;
    ViewMode viewMode = ViewMode::mobile;
    std::optional<QString> locale;
    // Index among `navigationItems` of the page shown; 0 when it has no entry there.
    qint64 currentIndex = 0;

    OVRA_VIEW_RECORD(NavigationState)
    static auto fields()
    {
        using N = NavigationState;
        return std::tuple{transientField("pageLabel", &N::pageLabel),
                          transientField("navigationItems", &N::navigationItems),
                          transientField("viewMode", &N::viewMode),
                          transientField("locale", &N::locale),
                          transientField("currentIndex", &N::currentIndex)};
    }
};

struct DashboardState
{
    QList<DashboardWidget> dashboardWidgets;
    double contentWidth = 0;

    OVRA_VIEW_RECORD(DashboardState)
    static auto fields()
    {
        return std::tuple{transientField("dashboardWidgets", &DashboardState::dashboardWidgets),
                          transientField("contentWidth", &DashboardState::contentWidth)};
    }
};

struct ProxiesListState
{
    QList<Group> groups;
    OrderedSet<QString> currentUnfoldSet;
    ProxyCardType proxyCardType = ProxyCardType::expand;
    qint64 columns = 2;

    OVRA_VIEW_RECORD(ProxiesListState)
    static auto fields()
    {
        using P = ProxiesListState;
        return std::tuple{transientField("groups", &P::groups),
                          transientField("currentUnfoldSet", &P::currentUnfoldSet),
                          transientField("proxyCardType", &P::proxyCardType),
                          transientField("columns", &P::columns)};
    }
};

struct ProxiesTabState
{
    QList<Group> groups;
    std::optional<QString> currentGroupName;
    ProxyCardType proxyCardType = ProxyCardType::expand;
    qint64 columns = 2;

    OVRA_VIEW_RECORD(ProxiesTabState)
    static auto fields()
    {
        using P = ProxiesTabState;
        return std::tuple{transientField("groups", &P::groups),
                          transientField("currentGroupName", &P::currentGroupName),
                          transientField("proxyCardType", &P::proxyCardType),
                          transientField("columns", &P::columns)};
    }
};

struct MoreToolsSelectorState
{
    QList<NavigationItem> navigationItems;

    OVRA_VIEW_RECORD(MoreToolsSelectorState)
    static auto fields()
    {
        return std::tuple{
            transientField("navigationItems", &MoreToolsSelectorState::navigationItems)};
    }
};

// The pinned group header of the proxies list: the group at the scroll position and how far
// the next header pushes it up (never negative).
struct ProxiesListHeaderSelectorState
{
    double offset = 0;
    qint64 currentIndex = 0;

    OVRA_VIEW_RECORD(ProxiesListHeaderSelectorState)
    static auto fields()
    {
        using P = ProxiesListHeaderSelectorState;
        return std::tuple{transientField("offset", &P::offset),
                          transientField("currentIndex", &P::currentIndex)};
    }
};

// ---- Tuples that selections return ----

namespace detail {

template <class T> QString vmTypeName();

// Names of the composite types.
template <class T> struct VmTypeName;
template <class T> struct VmTypeName<std::optional<T>>
{
    static QString name() { return vmTypeName<T>() + u'?'; }
};
template <class T> struct VmTypeName<QList<T>>
{
    static QString name() { return QStringLiteral("List<") + vmTypeName<T>() + u'>'; }
};
template <class T> struct VmTypeName<OrderedSet<T>>
{
    static QString name() { return QStringLiteral("Set<") + vmTypeName<T>() + u'>'; }
};
template <class V> struct VmTypeName<OrderedMap<V>>
{
    static QString name() { return QStringLiteral("Map<String, ") + vmTypeName<V>() + u'>'; }
};

// The type's name as tuples print it ("int", "List<String>", "Mode?").
template <class T> QString vmTypeName()
{
    if constexpr (std::is_same_v<T, bool>)
        return QStringLiteral("bool");
    else if constexpr (std::is_integral_v<T>)
        return QStringLiteral("int");
    else if constexpr (std::is_floating_point_v<T>)
        return QStringLiteral("double");
    else if constexpr (std::is_same_v<T, QString>)
        return QStringLiteral("String");
    else if constexpr (TabledEnum<T>)
        return QString::fromUtf8(EnumTraits<T>::typeName.data(),
                                 qsizetype(EnumTraits<T>::typeName.size()));
    else if constexpr (Record<T>)
        return QString::fromUtf8(T::recordName.data(), qsizetype(T::recordName.size()));
    else
        return VmTypeName<T>::name();
}

template <class... T> QString vmText(const char *kind, const T &...elements)
{
    QStringList types{vmTypeName<T>()...};
    QString out =
        QString::fromLatin1(kind) + u'<' + types.join(QStringLiteral(", ")) + QStringLiteral(">(");
    const char names[] = "abcde";
    int index = 0;
    (
        [&](const auto &element) {
            using E = std::decay_t<decltype(element)>;
            if (index > 0)
                out += QStringLiteral(", ");
            out += QLatin1Char(names[index++]) + QStringLiteral(": ") + JsonCodec<E>::text(element);
        }(elements),
        ...);
    return out + u')';
}

template <class... T> std::size_t vmHash(std::size_t kind, const T &...elements)
{
    std::size_t seed = kind;
    ((seed = hashCombine(seed, JsonCodec<T>::hash(elements))), ...);
    return seed;
}

} // namespace detail

// Tuples of two to five elements, compared element by element (collections by content). Tuples
// of other kinds or element types are other C++ types, so they never compare equal.
template <class A, class B> struct VM2
{
    A a;
    B b;

    bool operator==(const VM2 &) const = default;
    QString toString() const { return detail::vmText("VM2", a, b); }
    std::size_t hashValue() const { return detail::vmHash(2, a, b); }
};

template <class A, class B, class C> struct VM3
{
    A a;
    B b;
    C c;

    bool operator==(const VM3 &) const = default;
    QString toString() const { return detail::vmText("VM3", a, b, c); }
    std::size_t hashValue() const { return detail::vmHash(3, a, b, c); }
};

template <class A, class B, class C, class D> struct VM4
{
    A a;
    B b;
    C c;
    D d;

    bool operator==(const VM4 &) const = default;
    QString toString() const { return detail::vmText("VM4", a, b, c, d); }
    std::size_t hashValue() const { return detail::vmHash(4, a, b, c, d); }
};

template <class A, class B, class C, class D, class E> struct VM5
{
    A a;
    B b;
    C c;
    D d;
    E e;

    bool operator==(const VM5 &) const = default;
    QString toString() const { return detail::vmText("VM5", a, b, c, d, e); }
    std::size_t hashValue() const { return detail::vmHash(5, a, b, c, d, e); }
};

template <class... T> char *toString(const VM2<T...> &v)
{
    return qstrdup(v.toString().toUtf8().constData());
}
template <class... T> char *toString(const VM3<T...> &v)
{
    return qstrdup(v.toString().toUtf8().constData());
}
template <class... T> char *toString(const VM4<T...> &v)
{
    return qstrdup(v.toString().toUtf8().constData());
}
template <class... T> char *toString(const VM5<T...> &v)
{
    return qstrdup(v.toString().toUtf8().constData());
}

} // namespace ovra
