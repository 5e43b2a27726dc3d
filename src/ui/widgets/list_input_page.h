#pragma once

#include <optional>

#include <QStringList>

#include "ui/widgets/list_editor_page.h"

// Edits a list of texts (nameservers, filters, bypass domains). Leaving the page hands back
// the texts in the order shown.

namespace ovra::ui {

class ListInputPage : public ListEditorModelPage
{
    Q_OBJECT

public:
    ListInputPage(const QString &title, const QStringList &items, QWidget *parent = nullptr);

    QStringList items() const;
    QVariant result() const override { return items(); }
    QCoro::Task<void> addOrEdit(std::optional<int> row) override;

    // Pushes the page on the navigator of `context`; the edited list when it was left, none
    // when it was taken away some other way.
    static QCoro::Task<std::optional<QStringList>> open(QWidget *context, QString title,
                                                        QStringList items);
};

} // namespace ovra::ui
