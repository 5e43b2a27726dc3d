#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include <QList>

#include "common/collection_ext.h"

namespace ovra {

// A list capped at `maxLength` items (0: no cap) that drops the oldest items first. The items
// are shared, not copied: the list object given to the constructor is the one kept (and
// truncated), and `copyWith` shares it too, so an `add` through any of them shows in all.
//
// Equality is identity, as for the shared object it stands for: copies of one FixedList are
// equal; a `copyWith` result is a new list object and compares unequal even though it holds the
// same items, so state holders notice the new object.
template <class T> class FixedList
{
public:
    explicit FixedList(qsizetype maxLength, std::shared_ptr<QList<T>> list = nullptr)
        : m_maxLength(maxLength)
        , m_items(list ? std::move(list) : std::make_shared<QList<T>>())
        , m_identity(nextIdentity())
    {
        ListExt::truncate(*m_items, m_maxLength);
    }

    qsizetype maxLength() const { return m_maxLength; }
    qsizetype size() const { return m_items->size(); }
    bool isEmpty() const { return m_items->isEmpty(); }

    void add(T item)
    {
        m_items->push_back(std::move(item));
        ListExt::truncate(*m_items, m_maxLength);
    }

    // The item at the index, oldest first; out of range fails.
    const T &operator[](qsizetype index) const
    {
        if (index < 0 || index >= m_items->size())
            throw std::out_of_range("index " + std::to_string(index) + " out of range 0.." +
                                    std::to_string(m_items->size()));
        return m_items->at(index);
    }
    const T &at(qsizetype index) const { return (*this)[index]; }

    void clear() { m_items->clear(); }

    // A new list object with the same cap over the same items.
    FixedList copyWith() const { return FixedList(m_maxLength, m_items); }

    // A copy of the items, oldest first: changing it does not change the list.
    QList<T> list() const { return *m_items; }

    bool operator==(const FixedList &other) const { return m_identity == other.m_identity; }

private:
    static std::uint64_t nextIdentity()
    {
        static std::atomic<std::uint64_t> counter{0};
        return ++counter;
    }

    qsizetype m_maxLength;
    std::shared_ptr<QList<T>> m_items;
    std::uint64_t m_identity;
};

} // namespace ovra
