#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "panel/commerce_records.h"

namespace ovra {

class AccountSession;

// What the gift-card confirmation shows before a redemption.
struct GiftCardPreview
{
    QString name;        // the template's name; may be empty
    QString description; // may be empty
    GiftCardRewards rewards;

    // The name, or the confirmation question where there is none; read in the language of the
    // moment, as are the reward lines (none, one per reward).
    QString title() const;
    QStringList rewardLines() const;

    bool operator==(const GiftCardPreview &) const = default;
};

// The recharge and gift cards page: the card configuration and the user's cards, creating a
// recharge card from the account's funds, and redeeming a recharge or gift card code.
class CardViewModel : public QObject
{
    Q_OBJECT

public:
    // Asks the user to confirm a gift card; true on Confirm.
    using ConfirmGiftCard = std::function<QCoro::Task<bool>(GiftCardPreview)>;

    explicit CardViewModel(AccountSession &session, QObject *parent = nullptr);

    void setConfirmGiftCard(ConfirmGiftCard confirm) { m_confirm = std::move(confirm); }

    const RechargeCardConfig &config() const { return m_config; }
    const std::vector<RechargeCardItem> &cards() const { return m_cards; }
    bool creating() const { return m_creating; }
    bool redeeming() const { return m_redeeming; }

    // "Balance ¥… · Commission ¥…", empty while no account information is held.
    QString availableFunds() const;
    // The face-value hint with the configured bounds.
    QString amountHint() const;
    // The six rule lines of "How it works".
    QStringList rules() const;

    // Loads the configuration and the card list at the same time; a failure keeps the old
    // value. Nothing without an access token.
    QCoro::Task<void> loadAll();
    // Pull-to-refresh: loadAll and the account information together.
    QCoro::Task<void> refresh();
    // Creates a recharge card of the typed face value; `cardCreated` on success.
    QCoro::Task<void> create(QString faceValue);
    // Redeems a recharge card code, or checks, confirms and redeems a gift card code.
    QCoro::Task<void> redeem(QString code);

    static QString statusLabel(RechargeCardStatus status);
    // "-" below 1, else local "yyyy-MM-dd HH:mm".
    static QString formatTime(qint64 seconds);
    // The reward lines of a gift card, in the fixed order.
    static QStringList describeRewards(const GiftCardRewards &rewards);

signals:
    void changed();
    void message(const QString &text);
    // The face-value or code input is to be emptied.
    void faceValueCleared();
    void codeCleared();
    void cardCreated(const RechargeCardCreateResult &card);

private:
    QCoro::Task<void> loadConfig(QString token);
    QCoro::Task<void> loadCards(QString token);
    QCoro::Task<void> redeemRechargeCard(QString token, QString code);
    QCoro::Task<void> redeemGiftCard(QString token, QString code);
    void setFlag(bool &flag, bool value);

    AccountSession &m_session;
    ConfirmGiftCard m_confirm;
    RechargeCardConfig m_config;
    std::vector<RechargeCardItem> m_cards;
    bool m_creating = false;
    bool m_redeeming = false;
};

} // namespace ovra

Q_DECLARE_METATYPE(ovra::GiftCardPreview)
Q_DECLARE_METATYPE(ovra::RechargeCardCreateResult)
