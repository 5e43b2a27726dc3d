#include "ui/proxies/proxies_list_view.h"

#include <QPixmap>
#include <QStackedLayout>
#include <QTimer>

#include "l10n/app_localizations.h"
#include "ui/proxies/proxies_items_view.h"
#include "ui/widgets/localized_page.h"
#include "ui/widgets/null_status.h"
#include "viewmodel/proxies/proxies_view_model.h"

namespace ovra::ui {

ProxiesListView::ProxiesListView(ProxiesViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_vm(viewModel)
    , m_items(new ProxiesItemsView(viewModel, ProxiesItemsView::Mode::list))
    , m_empty(new NullStatus(appLocalizations.nullTip(appLocalizations.proxies()),
                             proxyEmptyIllustration()))
{
    auto *stack = new QStackedLayout(this);
    // The empty state covers the list instead of replacing it: the list is never hidden, so a
    // search that finds something again does not pay for showing it.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(m_items);
    stack->addWidget(m_empty);
    connect(m_vm->model(), &ProxiesModel::layoutReset, this, &ProxiesListView::syncEmpty);
    followLanguageChanges(
        this, [this] { m_empty->setText(appLocalizations.nullTip(appLocalizations.proxies())); });
    syncEmpty();
}

void ProxiesListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_emptyPrepared)
        QTimer::singleShot(0, this, &ProxiesListView::prepareEmpty);
}

void ProxiesListView::prepareEmpty()
{
    // The empty state's first showing (its drawing rendered, its label laid out) is done ahead
    // while the event loop is idle, so a search keystroke that finds nothing does not pay for it.
    if (m_emptyPrepared || !isVisible() || size().isEmpty())
        return;
    m_emptyPrepared = true;
    if (!m_empty->isHidden())
        return;
    m_empty->resize(size());
    QPixmap scratch(m_empty->size() * devicePixelRatioF());
    scratch.setDevicePixelRatio(devicePixelRatioF());
    m_empty->render(&scratch);
}

void ProxiesListView::syncEmpty()
{
    const bool empty = m_vm->model()->groupCount() == 0;
    m_items->setFocusPolicy(empty ? Qt::NoFocus : Qt::StrongFocus);
    m_empty->setVisible(empty);
    if (empty)
        m_empty->raise();
}

} // namespace ovra::ui
