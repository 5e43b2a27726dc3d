/*
 * Maps page labels to entries that carry a title key, icon, keep-alive flag and factory, and maps
 * sub-page ids to factories that take an optional argument. Pages are built on request and named
 * after their label or id. A label without an entry falls back to its enum name as title key, the
 * dashboard icon, keep-alive true, and a placeholder page that shows only its localized title.
 * registerAllPages fills the registry from four page groups. accountContext reuses the forms
 * already attached to an account or makes them once.
 */
#include "ui/shell/page_registry.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "app/global_state.h"
#include "common/enum_table.h"
#include "l10n/app_localizations.h"
#include "ui/dashboard/dashboard_pages.h"
#include "ui/panel/panel_pages.h"
#include "ui/proxies/proxies_pages.h"
#include "ui/settings/settings_pages.h"
#include "ui/widgets/localized_page.h"
#include "ui/widgets/scaffold_navigator.h"
#include "viewmodel/account/account_forms.h"
#include "panel/panel_account.h"
#include "panel/sign_in_host.h"

namespace ovra {

AccountContext accountContext(PanelAccount &account, GlobalState &state)
{
    // Forms already found for the account are reused; only the first call creates them and
    // connects loginStateChanged, so the connection is never made twice.
    AccountForms *forms = AccountForms::find(account);
    if (!forms) {
        forms = new AccountForms(account, state.preferences(),
                                 std::make_unique<GlobalStateSignInHost>(state));
        QObject::connect(&state, &GlobalState::loginStateChanged, forms,
                         &AccountForms::accountChanged);
    }
    return {account.session(), account.purchaseContext(), *forms};
}
namespace {

QWidget *emptyPage(std::function<QString()> titleText)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 8, 16, 8);
    auto *title = new QLabel(page);
    ui::localizeText(title, std::move(titleText));
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont font = title->font();
    // The title grows by 1.4; pixel sizes use integer arithmetic, so 15 px becomes 21 and 10 px
    // becomes 14.
    if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 7 / 5);
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.4);
    title->setFont(font);
    column->addWidget(title);
    column->addStretch(1);
    return page;
}

} // namespace

// Three keys go to their own accessors; any other key is looked up by name.
QString pageTitleText(const QString &titleKey)
{
    // Keys with an accessor of their own carry their English default there.
    if (titleKey == QLatin1String("dashboard"))
        return appLocalizations.dashboard();
    if (titleKey == QLatin1String("proxies"))
        return appLocalizations.proxies();
    if (titleKey == QLatin1String("tools"))
        return appLocalizations.tools();
    return appLocalizations.byName(titleKey);
}

PageRegistry::PageRegistry(const ViewModelContext &state)
    : m_state(state)
{
}

void PageRegistry::setAccount(const AccountContext &account)
{
    // The old context is destroyed before the new one is built in place.
    m_account.reset();
    m_account.emplace(account);
}

void PageRegistry::add(PageEntry entry)
{
    const PageLabel label = entry.label;
    // A second entry with the same label replaces the first.
    m_entries[label] = std::move(entry);
}

void PageRegistry::setFactory(PageLabel label, PageFactory factory)
{
    // A factory for a label with no entry is dropped.
    auto it = m_entries.find(label);
    if (it != m_entries.end())
        it->second.factory = std::move(factory);
}

const PageEntry *PageRegistry::entry(PageLabel label) const
{
    auto it = m_entries.find(label);
    return it == m_entries.end() ? nullptr : &it->second;
}

QString PageRegistry::title(PageLabel label) const
{
    const PageEntry *found = entry(label);
    return pageTitleText(found ? found->titleKey : QString::fromStdString(enumName(label)));
}

ShellIcon PageRegistry::icon(PageLabel label) const
{
    const PageEntry *found = entry(label);
    return found ? found->icon : ShellIcon::dashboard;
}

bool PageRegistry::keepAlive(PageLabel label) const
{
    const PageEntry *found = entry(label);
    // Labels with no entry count as kept alive.
    return !found || found->keepAlive;
}

QWidget *PageRegistry::build(PageLabel label)
{
    const PageEntry *found = entry(label);
    // A missing factory, or one that returns null, gets the placeholder page too.
    QWidget *page = found && found->factory ? found->factory(context()) : nullptr;
    if (!page)
        page = emptyPage([key = found ? found->titleKey : QString::fromStdString(enumName(label))] {
            return pageTitleText(key);
        });
    page->setObjectName(QString::fromStdString(enumName(label)));
    return page;
}

void PageRegistry::addSubPage(const QString &id, PageFactory factory)
{
    // Wraps the plain factory so that it ignores the argument; an empty factory yields no page.
    addSubPage(id, [factory = std::move(factory)](const PageContext &context,
                                                  const std::any &) -> QWidget * {
        return factory ? factory(context) : nullptr;
    });
}

void PageRegistry::addSubPage(const QString &id, AnyPageFactory factory)
{
    // Registering an id again replaces its factory.
    m_subPages[id] = std::move(factory);
}

bool PageRegistry::hasSubPage(const QString &id) const
{
    return m_subPages.count(id) > 0;
}

QStringList PageRegistry::subPageIds() const
{
    QStringList ids;
    for (const auto &[id, factory] : m_subPages)
        ids << id;
    return ids;
}

QWidget *PageRegistry::buildSubPage(const QString &id)
{
    return buildSubPage(id, std::any());
}

QWidget *PageRegistry::buildSubPage(const QString &id, const std::any &arg)
{
    auto it = m_subPages.find(id);
    // An unknown id or an empty factory gives null without calling anything.
    if (it == m_subPages.end() || !it->second)
        return nullptr;
    QWidget *page = it->second(context(), arg);
    if (page)
        page->setObjectName(id);
    return page;
}

QWidget *PageRegistry::pushSubPage(ui::Navigator *navigator, const QString &id)
{
    return pushSubPage(navigator, id, std::any());
}

QWidget *PageRegistry::pushSubPage(ui::Navigator *navigator, const QString &id,
                                   const std::any &arg)
{
    // A null navigator gives null without building the page.
    if (!navigator)
        return nullptr;
    QWidget *page = buildSubPage(id, arg);
    // Only a page that was built is pushed, so a null return means nothing was pushed.
    if (page)
        navigator->push(new ui::PageRoute(page));
    return page;
}

void registerAllPages(PageRegistry &registry, const PageContext &context)
{
    // Groups register in this order, so a later group's entry for the same label replaces an
    // earlier one.
    registerDashboardPages(registry, context);
    registerProxiesPages(registry, context);
    registerPanelPages(registry, context);
    registerSettingsPages(registry, context);
}

} // namespace ovra
