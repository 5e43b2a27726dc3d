#pragma once

#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "panel/commerce_records.h"
#include "panel/purchase_context.h"

class QTimer;

namespace ovra {

// The plans page: the account's current plan and the plans on sale. The list stored under
// "purchase_plans" shows at once; the panel's answer replaces it and is stored in turn. Fetches
// never overlap: one asked for while another runs is dropped.
class PlansViewModel : public QObject
{
    Q_OBJECT

public:
    explicit PlansViewModel(PurchaseContext context, QObject *parent = nullptr);

    // The body is a progress indicator.
    bool isLoading() const { return m_loading; }
    bool isFetching() const { return m_fetching; }
    // On sale, by display order; none while none is known (signed out or not loaded).
    const std::optional<std::vector<shop::Plan>> &plans() const { return m_plans; }

    // The header card.
    bool isSignedIn() const;
    // Signed in, but the access token did not outlast the last run: nothing can be fetched.
    bool isSessionExpired() const;
    QString currentPlanName() const;
    QString trafficText() const;
    QString expiryText() const;

    // The stored list, then the panel's (the page's start).
    QCoro::Task<void> loadPlans();
    // Asks the panel (pull to refresh, the daily timer, a sign-in).
    QCoro::Task<void> fetchPlansFromNetwork();
    // The signed-out header's button.
    void pleaseSignIn();
    // The expired session's button: signs out and shows the sign-in form.
    void signInAgain();

    // Texts of a plan card.
    static QString trafficChip(const shop::Plan &plan);
    static QString speedChip(const shop::Plan &plan);
    static QString deviceChip(const shop::Plan &plan);
    // "Label: ¥price" for each price the plan has, one-time first.
    static QStringList priceChips(const shop::Plan &plan);
    // "¥" and the lowest price; none without prices.
    static std::optional<QString> lowestPriceText(const shop::Plan &plan);
    static bool isYearlyRecommended(const shop::Plan &plan);

signals:
    void changed();
    void snackBar(const QString &text);

private:
    void onUserInfoChanged();
    void setPlans(std::optional<std::vector<shop::Plan>> plans, bool loading);

    PurchaseContext m_context;
    std::optional<std::vector<shop::Plan>> m_plans;
    bool m_loading = true;
    bool m_fetching = false;
    bool m_hadUserInfo = false;
    QTimer *m_refreshTimer = nullptr;
};

} // namespace ovra
