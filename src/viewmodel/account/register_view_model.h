#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "panel/account_records.h"
#include "panel/panel_services.h"
#include "viewmodel/account/field_message.h"

namespace ovra {

// The panel's public configuration, fetched once when first asked for and kept for the run. A
// failed fetch counts as no configuration.
class GuestConfigProvider : public QObject
{
    Q_OBJECT

public:
    explicit GuestConfigProvider(QObject *parent = nullptr);

    // Starts the one fetch, unless it has started already.
    void load();
    bool isLoaded() const { return m_loaded; }
    // None when the fetch failed (or has not ended).
    const std::optional<GuestConfig> &value() const { return m_value; }

signals:
    void loaded();

private:
    QCoro::Task<void> fetch();

    bool m_started = false;
    bool m_loaded = false;
    std::optional<GuestConfig> m_value;
};

// The registration page's logic, fresh for every opening of the page.
class RegisterViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)

public:
    // The built-in mail domains, each with a leading "@".
    static const QStringList &builtInSuffixes();
    static constexpr int kMinPasswordLength = 8;

    struct Errors
    {
        std::optional<FieldMessage> emailPrefix;
        std::optional<FieldMessage> password;
        std::optional<FieldMessage> inviteCode;
        bool ok() const { return !emailPrefix && !password && !inviteCode; }
    };

    // Asks the provider for the configuration.
    explicit RegisterViewModel(GuestConfigProvider &guestConfig, QObject *parent = nullptr);

    bool isConfigLoaded() const { return m_guestConfig.isLoaded(); }
    // The panel's whitelist with "@" in front of each entry, else the built-in list.
    QStringList suffixes() const;
    QString selectedSuffix() const { return m_selected; }
    // Only entries of the list are taken.
    void selectSuffix(const QString &suffix);
    bool isInviteRequired() const;
    bool isBusy() const { return m_busy; }

    // The field messages: the prefix must not be empty (blanks count), the password must have
    // at least eight characters as typed, a required invite code must not be empty.
    Errors validate(const QString &emailPrefix, const QString &password,
                    const QString &inviteCode) const;

    // Validates, then registers the prefix (trimmed) with the chosen suffix, the password
    // exactly as typed and the invite code trimmed. Ends in `succeeded` or `failed`; nothing is
    // signed in or stored. Gives the field messages when they stop it.
    Errors submit(const QString &emailPrefix, const QString &password, const QString &inviteCode);
    QCoro::Task<void> registerAccount(QString emailPrefix, QString password, QString inviteCode);

signals:
    // The configuration arrived: the suffixes and the invite rule may differ.
    void configChanged();
    void busyChanged();
    void succeeded(const QString &message);
    void failed(const QString &message);

private:
    void setBusy(bool busy);
    void fitSelection();

    GuestConfigProvider &m_guestConfig;
    AuthService m_auth;
    QString m_selected;
    bool m_busy = false;
};

} // namespace ovra
