#pragma once

#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "model/record.h"
#include "panel/commerce_records.h"
#include "panel/purchase_context.h"
#include "panel/purchase_figures.h"

namespace ovra {

// The plan detail page: choose a billing period, check a coupon, and buy: the account's other
// unpaid plan orders are cancelled, the order is created and the payment page opens for it.
// Only a coupon the panel accepted for the selected period takes part: it is what the summary
// takes off and what the order is sent with; a code typed but not applied is sent as none.
class PlanDetailViewModel : public QObject
{
    Q_OBJECT

public:
    PlanDetailViewModel(PurchaseContext context, shop::Plan plan, QObject *parent = nullptr);

    const shop::Plan &plan() const { return m_plan; }
    // The periods the plan has a price for, monthly first.
    std::vector<PlanPeriod> periods() const;
    const std::optional<QString> &selectedPeriod() const { return m_selected; }
    void selectPeriod(const QString &key);

    const QString &couponText() const { return m_couponText; }
    void setCouponText(const QString &text) { m_couponText = text; }
    // The panel's coupon object while it applies to the selected period.
    std::optional<Json> appliedCoupon() const;
    QString appliedCouponName() const;
    bool isCheckingCoupon() const { return m_checking; }
    bool isBuying() const { return m_buying; }
    bool canBuy() const { return m_selected.has_value() && !m_buying; }
    PaymentSummary summary() const;

    // "Traffic: 100.0 GB  |  Devices: 3 devices"
    QString planLine() const;

    // The "Apply" button.
    QCoro::Task<void> verifyCoupon();
    // The "Buy now" button.
    QCoro::Task<void> purchase();

signals:
    void changed();
    void snackBar(const QString &text);
    void paymentRequested(const ovra::PaymentRequest &request);

private:
    void setChecking(bool checking);
    void setBuying(bool buying);

    PurchaseContext m_context;
    shop::Plan m_plan;
    std::optional<QString> m_selected;
    QString m_couponText;
    // The accepted coupon, the code it was accepted for and the period it was checked with.
    std::optional<Json> m_coupon;
    QString m_couponCode;
    QString m_couponPeriod;
    bool m_checking = false;
    bool m_buying = false;
};

} // namespace ovra
