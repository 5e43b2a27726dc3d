#pragma once

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>

#include <QIcon>
#include <QString>
#include <QStringList>

#include "model/enums.h"
#include "ui/shell/shell_icons.h"
#include "viewmodel/account/account_context.h"
#include "viewmodel/view_model_context.h"

class QWidget;

namespace ovra {

class GlobalState;
class PanelAccount;

namespace ui {
class Navigator;
}

class PageRegistry;

// What a page is built with: the shared state for its view model, the registry, through
// which it pushes its sub-pages, and the account the account pages serve (none in a program
// without the account panel).
struct PageContext
{
    ViewModelContext state;
    PageRegistry &registry;
    const AccountContext *account = nullptr;
};

// The account pages' context over a panel account and the store it serves; the account's
// signed-out forms are made on first use and follow the store's sign-in state.
AccountContext accountContext(PanelAccount &account, GlobalState &state);

// Builds a page's view; the view's parent is set by whoever shows it.
using PageFactory = std::function<QWidget *(const PageContext &context)>;

// A sub-page opened with an argument of type Arg (a plan, an order to pay): its id, typed so that
// only that argument can be pushed with it.
template <class Arg> struct SubPageKey
{
    QLatin1String id;
};

// Builds a sub-page's view for its argument.
template <class Arg>
using ArgPageFactory = std::function<QWidget *(const PageContext &context, const Arg &arg)>;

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

    PageContext context() { return {m_state, *this, m_account ? &*m_account : nullptr}; }

    // The account the account pages are built for from now on.
    void setAccount(const AccountContext &account);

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

    // Sub-pages opened with an argument. Built without one (by id alone) they give no view.
    template <class Arg>
    void addSubPage(SubPageKey<Arg> key, std::type_identity_t<ArgPageFactory<Arg>> factory)
    {
        addSubPage(QString(key.id),
                   [factory = std::move(factory)](const PageContext &context,
                                                  const std::any &arg) -> QWidget * {
                       const Arg *typed = std::any_cast<Arg>(&arg);
                       return typed && factory ? factory(context, *typed) : nullptr;
                   });
    }
    template <class Arg>
    QWidget *buildSubPage(SubPageKey<Arg> key, const std::type_identity_t<Arg> &arg)
    {
        return buildSubPage(QString(key.id), std::any(arg));
    }
    template <class Arg>
    QWidget *pushSubPage(ui::Navigator *navigator, SubPageKey<Arg> key,
                         const std::type_identity_t<Arg> &arg)
    {
        return pushSubPage(navigator, QString(key.id), std::any(arg));
    }

private:
    using AnyPageFactory = std::function<QWidget *(const PageContext &, const std::any &)>;
    void addSubPage(const QString &id, AnyPageFactory factory);
    QWidget *buildSubPage(const QString &id, const std::any &arg);
    QWidget *pushSubPage(ui::Navigator *navigator, const QString &id, const std::any &arg);

    ViewModelContext m_state;
    std::optional<AccountContext> m_account;
    std::map<PageLabel, PageEntry> m_entries;
    // Every sub-page takes an argument; those without one get none.
    std::map<QString, AnyPageFactory> m_subPages;
};

// The text of a page title key.
QString pageTitleText(const QString &titleKey);

// Every feature folder's pages.
void registerAllPages(PageRegistry &registry, const PageContext &context);

} // namespace ovra
