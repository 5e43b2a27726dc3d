#pragma once

#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "common/timing.h"
#include "panel/commerce_records.h"

namespace ovra {

class AccountSession;

namespace timing {
// How often the invitations page refreshes the invite data while it exists.
inline constexpr Interval kInviteRefresh{std::chrono::hours(2)};
} // namespace timing

// The invitations page: the account's invite code and link (cached under "user_invite" and
// refreshed from the panel, asking the panel for a code when the account has none), the
// statistics, the invitation text, and saving or sharing the QR picture.
class InviteViewModel : public QObject
{
    Q_OBJECT

public:
    enum class View
    {
        content, // a code is held
        loading,
        failed,
        signInAgain, // signed in, but the access token did not outlast the last run
    };
    Q_ENUM(View)

    explicit InviteViewModel(AccountSession &session, QObject *parent = nullptr);

    // Shows the cached data, then updates from the panel, and every two hours after.
    QCoro::Task<void> start();
    // Updates from the panel; the later of two overlapping updates wins.
    QCoro::Task<void> updateFromServer();
    // The failure view's retry: back to the progress indicator, then an update.
    QCoro::Task<void> retry();
    // Ends the session held without an access token and opens the sign-in form.
    void signInAgain();

    View view() const;
    const std::optional<InviteCodesData> &data() const { return m_data; }
    // The first code, its invitation link, and the texts made from them (empty without one).
    QString code() const;
    QString link() const;
    QString invitedCount() const;
    QString totalCommission() const;
    QString invitationText() const;

    // Writes the PNG picture into the desktop folder (documents as fallback) as
    // "qr_code_<ms>.png" and reports the path; a failure is reported too. Gives the path.
    QString saveQrPicture(const QByteArray &png);
    // Writes the PNG picture into the temporary folder and hands it to the share facility.
    void shareQrPicture(const QByteArray &png);
    // Hands the invitation text to the share facility; nothing is reported.
    void shareInvitationText();

signals:
    void changed();
    void message(const QString &text);

private:
    QCoro::Task<std::optional<Json>> fetchUsable(QString token);
    void setData(std::optional<InviteCodesData> data);
    void setLoadFailed(bool failed);

    AccountSession &m_session;
    QTimer m_timer;
    std::optional<InviteCodesData> m_data;
    bool m_loadFailed = false;
};

} // namespace ovra
