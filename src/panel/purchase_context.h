#pragma once

#include <functional>
#include <optional>

#include <QMetaType>
#include <QString>

#include "l10n/app_localizations.h"

namespace ovra {

class OrdersHolder;
class PanelAppBridge;
class Preferences;
class UserInfoNotifier;
class UserSubscribeNotifier;

// What an order pays for, read in the language of the moment: a fixed text, a text of the
// catalogue, or a catalogue message about a name (the name fixed, or a catalogue text itself).
class PaymentTitle
{
public:
    using Text = QString (AppLocalizations::*)() const;
    using Message = QString (AppLocalizations::*)(const QString &) const;

    PaymentTitle() = default;
    PaymentTitle(QString fixed)
        : m_name(std::move(fixed))
    {}
    PaymentTitle(Text text)
        : m_nameText(text)
    {}
    PaymentTitle(Message message, QString name)
        : m_message(message)
        , m_name(std::move(name))
    {}
    PaymentTitle(Message message, Text name)
        : m_message(message)
        , m_nameText(name)
    {}

    QString text() const
    {
        const QString name = m_nameText ? (appLocalizations.*m_nameText)() : m_name;
        return m_message ? (appLocalizations.*m_message)(name) : name;
    }

    bool operator==(const PaymentTitle &) const = default;

private:
    Message m_message = nullptr;
    Text m_nameText = nullptr;
    QString m_name;
};

// What the payment page is opened with.
struct PaymentRequest
{
    QString tradeNo;
    // The order's amount in yuan (80 for ¥80).
    double amountYuan = 0;
    PaymentTitle title;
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
