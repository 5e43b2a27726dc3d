#pragma once

#include <functional>
#include <optional>

#include <QMetaType>
#include <QString>

namespace ovra {

class OrdersHolder;
class PanelAppBridge;
class Preferences;
class UserInfoNotifier;
class UserSubscribeNotifier;

// What the payment page is opened with.
struct PaymentRequest
{
    QString tradeNo;
    // The order's amount in yuan (80 for ¥80).
    double amountYuan = 0;
    QString title;
    // Whether the account's funds may pay for the order.
    bool allowBalance = false;

    bool operator==(const PaymentRequest &) const = default;
};

// What the plans, plan detail, payment and orders view models work with: the account state, the
// application side of the panel, the orders held for the run, and the sign-in state. The program
// makes it from its panel account; tests from their fixtures. Everything it refers to outlives
// the view models.
struct PurchaseContext
{
    Preferences &preferences;
    UserInfoNotifier &userInfo;
    UserSubscribeNotifier &userSubscribe;
    PanelAppBridge &bridge;
    OrdersHolder &orders;
    // GlobalState.isLoggedIn and GlobalState.accessToken.
    std::function<bool()> isLoggedIn;
    std::function<std::optional<QString>()> accessToken;
    // Shows the user centre, where the sign-in form is while nobody is signed in.
    std::function<void()> openSignIn;
};

} // namespace ovra

Q_DECLARE_METATYPE(ovra::PaymentRequest)
