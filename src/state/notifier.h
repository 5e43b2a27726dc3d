#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaMethod>
#include <QObject>

#include "app/app_state.h"
#include "app/global_state.h"

namespace ovra {

// Anything with a value() and a changed() signal that tells of a new value.
class Observable : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void changed();
};

// One observable field of the store (`GlobalState::config` or `GlobalState::appState`).
//
// The store stays the source of truth: a notifier writes the store first and then calls
// `GlobalState::notifyChanged()`; every notifier answers `GlobalState::changed()` by comparing its
// field with the value it last saw and emits `changed()` only when it differs. Writers below this
// layer write the store directly and call `notifyChanged()` themselves, so their writes reach the
// same listeners. A listener therefore always finds the new value already in the store.
class Notifier : public Observable
{
    Q_OBJECT

public:
    explicit Notifier(GlobalState &store, QObject *parent = nullptr);

    GlobalState &store() const { return m_store; }

protected:
    // Compares the field with what was last seen; emits changed() when it differs.
    virtual void sync() = 0;

    GlobalState &m_store;
};

// The change test of a notifier's state: value equality for flags, numbers, texts and records;
// identity for the store's lists and maps (another collection is a change even with the same
// items, so no list is walked on every store change); capped lists compare by identity on their
// own. A NaN real always counts as changed when assigned.
template <class T> struct NotifierEquality
{
    static bool same(const T &a, const T &b) { return a == b; }
    // Whether a store value still is the one last seen (NaN stays NaN).
    static bool unchanged(const T &a, const T &b) { return same(a, b); }
};

template <> struct NotifierEquality<double>
{
    static bool same(double a, double b) { return a == b; }
    static bool unchanged(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }
};

template <class U> struct NotifierEquality<QList<U>>
{
    static bool same(const QList<U> &a, const QList<U> &b) { return a.isSharedWith(b); }
    static bool unchanged(const QList<U> &a, const QList<U> &b) { return same(a, b); }
};

template <class K, class V> struct NotifierEquality<QHash<K, V>>
{
    static bool same(const QHash<K, V> &a, const QHash<K, V> &b) { return a.isSharedWith(b); }
    static bool unchanged(const QHash<K, V> &a, const QHash<K, V> &b) { return same(a, b); }
};

template <class K, class V> struct NotifierEquality<QMap<K, V>>
{
    static bool same(const QMap<K, V> &a, const QMap<K, V> &b) { return a.isSharedWith(b); }
    static bool unchanged(const QMap<K, V> &a, const QMap<K, V> &b) { return same(a, b); }
};

// A notifier over one member of one of the two store records, e.g.
// `FieldNotifier<&GlobalState::appState, &AppState::logs>`.
template <auto Record, auto Field> class FieldNotifier : public Notifier
{
public:
    using ValueType = std::remove_cvref_t<decltype(std::declval<GlobalState &>().*Record.*Field)>;
    using Equality = NotifierEquality<ValueType>;

    explicit FieldNotifier(GlobalState &store, QObject *parent = nullptr)
        : Notifier(store, parent)
        , m_seen(field())
    {}

    // The state: the store's current value.
    const ValueType &value() const { return field(); }

    // Writes the store and signals, unless the value equals the stored one.
    void setValue(ValueType next)
    {
        if (Equality::same(field(), next))
            return;
        mutableField() = std::move(next);
        m_ownWrite = true;
        m_store.notifyChanged();
    }

    // setValue(fn(current)).
    template <class F> void update(F &&fn) { setValue(std::forward<F>(fn)(ValueType(field()))); }

protected:
    const ValueType &field() const { return m_store.*Record.*Field; }
    ValueType &mutableField() { return m_store.*Record.*Field; }

    void sync() override
    {
        const ValueType &current = field();
        if (!m_ownWrite && Equality::unchanged(m_seen, current))
            return;
        m_ownWrite = false;
        m_seen = current;
        emit changed();
    }

private:
    // The value the last signal (or the construction) saw.
    ValueType m_seen;
    // Set by setValue so that a NaN written twice still signals twice.
    bool m_ownWrite = false;
};

// A notifier over a plain member of the store itself, e.g. `&GlobalState::isLoggedIn`; compares
// by value.
template <auto Member> class StoreMemberNotifier : public Notifier
{
public:
    using ValueType = std::remove_cvref_t<decltype(std::declval<GlobalState &>().*Member)>;

    explicit StoreMemberNotifier(GlobalState &store, QObject *parent = nullptr)
        : Notifier(store, parent)
        , m_seen(value())
    {}

    const ValueType &value() const { return m_store.*Member; }

protected:
    void sync() override
    {
        if (value() == m_seen)
            return;
        m_seen = value();
        emit changed();
    }

private:
    ValueType m_seen;
};

template <auto Field> using AppStateNotifier = FieldNotifier<&GlobalState::appState, Field>;
template <auto Field> using ConfigNotifier = FieldNotifier<&GlobalState::config, Field>;

// A value computed from other observables; recomputed when any of them signals, and signalling
// only when the new value differs (operator==) from the old one.
template <class T> class Derived : public Observable
{
public:
    using ValueType = T;

    // `inputs` are observables (notifiers or other derived values).
    template <class... Inputs>
    explicit Derived(std::function<T()> compute, Inputs &...inputs)
        : m_compute(std::move(compute))
        , m_value(m_compute())
    {
        (QObject::connect(&inputs, &Observable::changed, this, [this] { recompute(); }), ...);
    }

    const T &value() const { return m_value; }

    // Recomputes now; emits changed() when the value differs.
    void recompute()
    {
        T next = m_compute();
        if (next == m_value)
            return;
        m_value = std::move(next);
        emit changed();
    }

private:
    std::function<T()> m_compute;
    T m_value;
};

// A derived value that may have no listener: while nothing is connected to changed(), an input's
// signal only marks it stale and value() computes it when read, so an unread value costs nothing
// however often its inputs change. A new listener brings it up to date as it connects; from then
// on it recomputes and signals as Derived does.
template <class T> class LazyDerived : public Observable
{
public:
    using ValueType = T;

    template <class... Inputs>
    explicit LazyDerived(std::function<T()> compute, Inputs &...inputs)
        : m_compute(std::move(compute))
    {
        (QObject::connect(&inputs, &Observable::changed, this, [this] { inputChanged(); }), ...);
    }

    const T &value() const
    {
        if (m_stale) {
            m_value = m_compute();
            m_stale = false;
        }
        return m_value;
    }

    // Whether the next read computes the value afresh.
    bool isStale() const { return m_stale; }

protected:
    void connectNotify(const QMetaMethod &signal) override
    {
        if (signal == changedSignal())
            value();
    }

private:
    static QMetaMethod changedSignal()
    {
        static const QMetaMethod method = QMetaMethod::fromSignal(&Observable::changed);
        return method;
    }

    void inputChanged()
    {
        if (!isSignalConnected(changedSignal())) {
            m_stale = true;
            return;
        }
        T next = m_compute();
        if (!m_stale && next == m_value)
            return;
        m_value = std::move(next);
        m_stale = false;
        emit changed();
    }

    std::function<T()> m_compute;
    mutable T m_value{};
    mutable bool m_stale = true;
};

// Calls `callback(previous, next)` whenever the observable's value() differs (operator==) from
// the one the last call saw; with `immediate`, calls it once at once with no previous value.
// Disconnected when `context` (default: the observable) is destroyed.
template <class O, class F>
QMetaObject::Connection listen(O &observable, F callback, bool immediate = false,
                               QObject *context = nullptr)
{
    using T = std::remove_cvref_t<decltype(observable.value())>;
    auto last = std::make_shared<T>(observable.value());
    if (immediate)
        callback(std::optional<T>(), *last);
    return QObject::connect(&observable, &Observable::changed, context ? context : &observable,
                            [&observable, last, callback = std::move(callback)]() mutable {
                                T next = observable.value();
                                if (next == *last)
                                    return;
                                std::optional<T> previous(std::exchange(*last, next));
                                callback(previous, next);
                            });
}

} // namespace ovra
