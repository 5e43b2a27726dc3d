#pragma once

#include <functional>
#include <map>

#include <QIcon>
#include <QString>
#include <QStringList>

#include "model/enums.h"
#include "ui/shell/shell_icons.h"
#include "viewmodel/view_model_context.h"

class QWidget;

namespace ovra {

namespace ui {
class Navigator;
}

class PageRegistry;

// What a page is built with: the shared state for its view model and the registry, through
// which it pushes its sub-pages.
struct PageContext
{
    ViewModelContext state;
    PageRegistry &registry;
};

// Builds a page's view; the view's parent is set by whoever shows it.
using PageFactory = std::function<QWidget *(const PageContext &context)>;

// One main page of the home page's navigation.
struct PageEntry
{
    PageLabel label = PageLabel::dashboard;
    // The message key of the title shown on its navigation button.
    QString titleKey;
    ShellIcon icon = ShellIcon::dashboard;
    // A kept page survives a switch to another page; the others are built anew each time.
    bool keepAlive = true;
    // None: an empty page with the title.
    PageFactory factory;
};

// The pages of the program: the main pages the home page navigates between and the sub-pages
// pushed on a navigator by id. Each feature folder adds its own through its register…Pages.
class PageRegistry
{
public:
    explicit PageRegistry(const ViewModelContext &state);
    PageRegistry(const PageRegistry &) = delete;
    PageRegistry &operator=(const PageRegistry &) = delete;

    PageContext context() { return {m_state, *this}; }

    // Adds or replaces the entry of its label.
    void add(PageEntry entry);
    // Replaces the factory of a registered page (none: the empty page).
    void setFactory(PageLabel label, PageFactory factory);
    const PageEntry *entry(PageLabel label) const;

    QString title(PageLabel label) const;
    ShellIcon icon(PageLabel label) const;
    bool keepAlive(PageLabel label) const;
    // The page's view, named after its label.
    QWidget *build(PageLabel label);

    // Sub-pages: built by id and pushed on a navigator.
    void addSubPage(const QString &id, PageFactory factory);
    bool hasSubPage(const QString &id) const;
    // The ids of every registered sub-page, sorted.
    QStringList subPageIds() const;
    // The sub-page's view, named after its id, for whoever shows it; none for an unknown id.
    QWidget *buildSubPage(const QString &id);
    // The sub-page's view pushed on the navigator; none for an unknown id.
    QWidget *pushSubPage(ui::Navigator *navigator, const QString &id);

private:
    ViewModelContext m_state;
    std::map<PageLabel, PageEntry> m_entries;
    std::map<QString, PageFactory> m_subPages;
};

// The text of a page title key.
QString pageTitleText(const QString &titleKey);

// Every feature folder's pages.
void registerAllPages(PageRegistry &registry, const PageContext &context);

} // namespace ovra
