/*
 * Declares the plan detail page widget, built from a page registry, a purchase context and one
 * plan. It exposes its view model through viewModel() and keeps pointers to the layouts and
 * controls that its private refresh and rebuild methods work on: the periods and summary boxes,
 * the bottom text column, the coupon section with its field, arrow and verify button, and the buy
 * button.
 */
#pragma once

#include <QWidget>

#include "panel/commerce_records.h"
#include "panel/purchase_context.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ovra {

class PageRegistry;
class PlanDetailViewModel;

namespace ui {
class FilledButton;
class GlyphView;
class RoundedPanel;
} // namespace ui

// The plan detail page: periods, coupon, payment summary and "Buy now".
class PurchaseDetailPage : public QWidget
{
    Q_OBJECT

public:
    PurchaseDetailPage(PageRegistry &registry, PurchaseContext context, shop::Plan plan,
                   QWidget *parent = nullptr);

    PlanDetailViewModel *viewModel() const { return m_model; }

private:
    void refresh();
    void rebuildPeriods();
    void rebuildSummary();
    void rebuildBottom();
    void rebuildCoupon();

    // Held by reference, so the registry has to outlive the page.
    PageRegistry &m_registry;
    PlanDetailViewModel *m_model = nullptr;
    QVBoxLayout *m_periodsBox = nullptr;
    QVBoxLayout *m_summaryBox = nullptr;
    QVBoxLayout *m_bottomText = nullptr;
    QWidget *m_couponSection = nullptr;
    QLabel *m_couponApplied = nullptr;
    QLineEdit *m_couponField = nullptr;
    ui::FilledButton *m_verify = nullptr;
    ui::FilledButton *m_buy = nullptr;
    ui::GlyphView *m_couponArrow = nullptr;
};

} // namespace ovra
