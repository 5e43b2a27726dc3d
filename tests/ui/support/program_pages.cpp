/*
 * Builds two copies of the program's pages over the demo panel and one navigator to show them in.
 * The first copy's launch signs in and the second's never does. Each copy is made in the same
 * order: launch, shared state over the launch's state and notifiers, registry over that context,
 * account context, then page registration. open() turns a row name into a page from either
 * registry and pushes it. The destructor undoes construction in reverse and settles each launch
 * only after its registry and shared state are gone.
 */
#include "program_pages.h"

#include <QTest>
#include <QWidget>

#include "app/global_state.h"
#include "common/enum_table.h"
#include "fakes/fake_panel.h"
#include "fakes/panel_launch.h"
#include "support/test_support.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/scaffold_navigator.h"
#include "viewmodel/shared_state.h"

namespace ovra::test {

// Members initialise in declaration order, so the scoped time scale and the chosen panel exist
// before either launch is made in the body.
ProgramPages::ProgramPages()
    : m_scale(std::make_unique<ScopedTimeScale>(0.05))
    , m_panel(std::make_unique<ChosenPanel>())
{
    m_launch = std::make_unique<PanelLaunch>();
    // Only this launch signs in; the one built below stays signed out and answers rows that begin
    // with "out/".
    m_launch->signIn();
    m_shared = std::make_unique<SharedState>(*m_launch->state, m_launch->notifiers.get());
    m_registry = std::make_unique<PageRegistry>(m_shared->context());
    m_registry->setAccount(accountContext(*m_launch->account, *m_launch->state));
    registerAllPages(*m_registry, m_registry->context());
    m_outLaunch = std::make_unique<PanelLaunch>();
    m_outShared = std::make_unique<SharedState>(*m_outLaunch->state, m_outLaunch->notifiers.get());
    m_outRegistry = std::make_unique<PageRegistry>(m_outShared->context());
    m_outRegistry->setAccount(accountContext(*m_outLaunch->account, *m_outLaunch->state));
    registerAllPages(*m_outRegistry, m_outRegistry->context());
    m_nav = std::make_unique<ui::Navigator>();
    m_nav->resize(1000, 760);
    // A plain placeholder route sits at the bottom of the stack, so dropAll() always has a first
    // route to stop at.
    m_nav->push(new ui::PageRoute(new QWidget));
    m_nav->show();
}

ProgramPages::~ProgramPages()
{
    // The navigator goes first, so pushed pages go before the registries that built them. Each
    // launch settles only once nothing built over it is left.
    m_nav.reset();
    m_outRegistry.reset();
    m_outShared.reset();
    m_outLaunch->settle();
    m_outLaunch.reset();
    m_registry.reset();
    m_shared.reset();
    m_launch->settle();
    m_launch.reset();
}

QWidget *ProgramPages::open(QString row, int waitMs)
{
    PageRegistry *registry = m_registry.get();
    // "out/" is four characters, so for example "out/x" leaves "x" and is looked up in the
    // signed-out registry.
    if (row.startsWith(QLatin1String("out/"))) {
        registry = m_outRegistry.get();
        row = row.mid(4);
    }
    QWidget *widget = nullptr;
    bool isLabel = false;
    // Every enum name is compared. A match builds that label's page; with no match the row is
    // taken as a sub-page id.
    for (PageLabel label : enumValues<PageLabel>()) {
        if (QString::fromStdString(enumName(label)) == row) {
            widget = registry->build(label);
            isLabel = true;
        }
    }
    if (!isLabel)
        widget = registry->buildSubPage(row);
    // Null when the row names neither a label nor a sub-page that builds.
    if (!widget)
        return nullptr;
    m_nav->push(new ui::PageRoute(widget));
    // qWait keeps the event loop running for waitMs, so replies from the panel reach the new page
    // before the caller inspects it.
    QTest::qWait(waitMs);
    return widget;
}

void ProgramPages::dropAll()
{
    while (m_nav->canPop())
        m_nav->pop();
    QTest::qWait(30);
}

} // namespace ovra::test
