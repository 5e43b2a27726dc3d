#pragma once

#include <optional>
#include <utility>

#include <QList>
#include <QString>

#include "ui/widgets/list_editor_page.h"

// Edits a map of texts (nameserver policy, hosts) as rows of key and value. Leaving the page
// hands back the entries in the order shown, so a reorder is a change like any other.

namespace ovra::ui {

class MapInputPage : public ListEditorModelPage
{
    Q_OBJECT

public:
    using Entry = std::pair<QString, QString>;

    MapInputPage(const QString &title, const QList<Entry> &entries, QWidget *parent = nullptr);

    QList<Entry> entries() const;
    // A QVariantList of two-text QStringLists, one per entry in order.
    QVariant result() const override;
    static QList<Entry> entriesOf(const QVariant &result);
    QCoro::Task<void> addOrEdit(std::optional<int> row) override;

    static QCoro::Task<std::optional<QList<Entry>>> open(QWidget *context, QString title,
                                                         QList<Entry> entries);
};

} // namespace ovra::ui
