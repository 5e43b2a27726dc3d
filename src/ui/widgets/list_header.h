#pragma once

#include <optional>

#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include "ui/widgets/localized_page.h"

class QAbstractScrollArea;
class QScrollArea;

namespace ovra::ui {

// The section header: the title (label large, weight 600, on-surface variant at 204), which
// follows the language, and the actions at the end.
class ListHeader : public QWidget
{
    Q_OBJECT

public:
    ListHeader(LocalText title, QList<QWidget *> actions = {},
               std::optional<QMargins> padding = std::nullopt, QWidget *parent = nullptr);
    QMargins padding() const { return m_padding; }

private:
    QMargins m_padding;
};

// Left 16, top 24, right 8, bottom 8, each scaled by the text scale once, at the first read.
QMargins listHeaderPadding();

// A horizontal rule of height 0 (drawn as a 1-pixel line in outline variant), indented.
QWidget *listDivider(int indent = 0, int endIndent = 0);

// The header (when there are items and a title) and the items with dividers between them.
QList<QWidget *> generateSection(QList<QWidget *> items, bool isFirst = false,
                                 std::optional<LocalText> title = std::nullopt);
// A scrolling list of the items with 16 of padding at the bottom.
QScrollArea *generateListView(QList<QWidget *> items);
// The same list in `area` (a view class of its own, say).
void fillListView(QScrollArea *area, QList<QWidget *> items);

// Keeps the list's vertical scroll position under the key for the life of the program: a list
// built again under the same key (a page rebuilt for a new language) opens where the last one
// was left.
void keepScrollPosition(QAbstractScrollArea *area, const QString &key);

} // namespace ovra::ui
