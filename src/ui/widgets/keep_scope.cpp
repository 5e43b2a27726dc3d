/*
 * Wraps a page in a margin-free layout and carries a keep flag, which keepsAlive reads from the
 * page itself or from a scope directly under it.
 */
#include "ui/widgets/keep_scope.h"

#include <QVBoxLayout>

namespace ovra::ui {

KeepScope::KeepScope(QWidget *child, bool keep, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_keep(keep)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
}

bool KeepScope::keepsAlive(const QWidget *page)
{
    // A null page is never kept.
    if (!page)
        return false;
    if (const auto *scope = qobject_cast<const KeepScope *>(page))
        return scope->keep();
    // Only direct children are searched, so a scope nested deeper leaves the page discardable.
    const auto *scope = page->findChild<KeepScope *>(QString(), Qt::FindDirectChildrenOnly);
    return scope && scope->keep();
}

} // namespace ovra::ui
