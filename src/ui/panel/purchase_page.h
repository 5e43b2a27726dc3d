#pragma once

#include <memory>

#include <QWidget>

#include "panel/commerce_records.h"
#include "panel/purchase_context.h"

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ovra {

class PageRegistry;
class PlansViewModel;

namespace ui {
class PullToRefresh;
template <class Key> class KeyedCards;
} // namespace ui

// The plans page: the current plan, the plans on sale and the way to the orders.
class PurchasePage : public QWidget
{
    Q_OBJECT

public:
    PurchasePage(PageRegistry &registry, PurchaseContext context, QWidget *parent = nullptr);
    ~PurchasePage() override;

    PlansViewModel *viewModel() const { return m_model; }

private:
    // What the page shows below its bar.
    enum class Body
    {
        none,
        loading,
        sessionExpired,
        plans,
    };
    // What the header card shows.
    struct HeaderKey
    {
        bool signedIn = false;
        QString planName;
        QString traffic;
        QString expiry;
        bool operator==(const HeaderKey &) const = default;
    };

    // Shows the model's state: only the cards whose content changed are built again, everything
    // when `all` (a new language).
    void refresh(bool all = false);
    HeaderKey headerKey() const;
    QWidget *headerCard();
    // Signed in without an access token: the way back to the sign-in form.
    QWidget *sessionExpiredBlock();
    QWidget *planCard(const shop::Plan &plan);
    void openPlan(const shop::Plan &plan);

    PageRegistry &m_registry;
    PlansViewModel *m_model = nullptr;
    QStackedWidget *m_stack = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    ui::PullToRefresh *m_pull = nullptr;
    Body m_body = Body::none;
    std::unique_ptr<ui::KeyedCards<HeaderKey>> m_header;
    std::unique_ptr<ui::KeyedCards<shop::Plan>> m_cards;
    std::unique_ptr<ui::KeyedCards<bool>> m_empty;
};

} // namespace ovra
