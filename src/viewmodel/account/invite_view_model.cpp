/*
 * Supplies the invite page: the first invite code, its link, the invited count and commission, and
 * which view to show. start reads a stored copy, then starts a periodic timer and fetches from the
 * panel. Each fetch asks the panel to generate a code when none comes back, stores a usable answer
 * and updates the view; a sign-out drops everything. A failure sets the failed view only while no
 * code is held, so an old code stays shown. The model also saves or shares the QR picture the page
 * hands it, and shares the invitation text.
 */
#include "viewmodel/account/invite_view_model.h"

#include <stdexcept>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>

#include "common/app_log.h"
#include "common/async.h"
#include "common/exception_text.h"
#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "panel/account_session.h"
#include "panel/auth_response_handler.h"
#include "panel/fetch_result.h"
#include "panel/panel_keys.h"
#include "panel/panel_services.h"
#include "platform/user_share.h"
#include "services/preferences.h"

namespace ovra {
namespace {

bool hasCode(const std::optional<InviteCodesData> &data)
{
    return data && !data->codes.empty();
}

QString qrFileName()
{
    // The millisecond time keeps pictures from overwriting each other, and the leading slash joins
    // the name to a directory path.
    return QStringLiteral("/qr_code_%1.png").arg(QDateTime::currentMSecsSinceEpoch());
}

void writePicture(const QString &path, const QByteArray &png)
{
    QFile file(path);
    // A short write also counts as failure; the file's error text becomes the exception message
    // that the callers turn into a message.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(png) != png.size())
        throw std::runtime_error(file.errorString().toStdString());
}

} // namespace

InviteViewModel::InviteViewModel(AccountSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    m_timer.setInterval(timing::kInviteRefresh.get());
    // Each timeout starts an update that runs on its own; updateFromServer logs its own failures.
    connect(&m_timer, &QTimer::timeout, this,
            [this] { runDetached(updateFromServer(), QStringLiteral("invite refresh")); });
    connect(&session, &AccountSession::loginChanged, this, [this] {
        // The invite code and figures are the account's: a sign-out drops them (as it drops the
        // stored copy), and the next account's come from the panel.
        if (!m_session.isLoggedIn()) {
            m_data.reset();
            m_loadFailed = false;
            emit changed();
            return;
        }
        // On sign-in, changed lets view move from signInAgain to loading before the fetch answers.
        emit changed();
        runDetached(updateFromServer(), QStringLiteral("invite update"));
    });
}

void InviteViewModel::setData(std::optional<InviteCodesData> data)
{
    // Equal data sends no signal, so a timer refresh with unchanged figures redraws nothing.
    if (data == m_data)
        return;
    m_data = std::move(data);
    emit changed();
}

void InviteViewModel::setLoadFailed(bool failed)
{
    if (failed == m_loadFailed)
        return;
    m_loadFailed = failed;
    emit changed();
}

InviteViewModel::View InviteViewModel::view() const
{
    // A held code takes precedence over a missing token and over a failed load.
    if (hasCode(m_data))
        return View::content;
    // Without a token nothing can come from the panel: waiting would spin for ever.
    if (!m_session.accessToken())
        return View::signInAgain;
    return m_loadFailed ? View::failed : View::loading;
}

QString InviteViewModel::code() const
{
    // Only the first code of the list is used, both here and for the link.
    return hasCode(m_data) ? m_data->codes.front().code : QString();
}

QString InviteViewModel::link() const
{
    return hasCode(m_data) ? InviteCodeService::getInviteLink(code()) : QString();
}

QString InviteViewModel::invitedCount() const
{
    // The figures show as soon as any data is held, even when the code list is empty.
    return m_data ? QString::number(m_data->stat.invitedCount) : QString();
}

QString InviteViewModel::totalCommission() const
{
    return m_data ? QStringLiteral("¥") + cenToYuanStr(double(m_data->stat.totalCommission))
                  : QString();
}

QString InviteViewModel::invitationText() const
{
    return appLocalizations.invitationText(code());
}

QCoro::Task<void> InviteViewModel::start()
{
    QPointer<InviteViewModel> self(this);
    Preferences &preferences = m_session.preferences();
    try {
        const std::optional<QString> cached =
            co_await preferences.getStringByKey(panel_keys::userInvite);
        // A stored "[]" counts as no copy; any other text that does not parse throws and is only
        // logged.
        if (self && cached && cached->trimmed() != QLatin1String("[]")) {
            const QByteArray text = cached->toUtf8();
            const InviteCodesData data = InviteCodesData::fromJson(
                Json::parse(text.constData(), text.constData() + text.size()));
            setData(data);
        }
    } catch (...) {
        appLog(AppLogLevel::debug, QStringLiteral("cached invite data unreadable: %1")
                                       .arg(exceptionText(std::current_exception())));
    }
    if (!self)
        co_return;
    // The timer starts after the stored copy is applied, so that copy cannot overwrite a later
    // server answer.
    m_timer.start();
    co_await updateFromServer();
}

QCoro::Task<std::optional<Json>> InviteViewModel::fetchUsable(QString token)
{
    InviteCodeService service;
    const Json answer = co_await service.fetchInviteCodes(token);
    // Only the data object of a "success" answer that holds a non-empty codes array is returned;
    // any other shape gives nullopt rather than an error.
    if (!answer.is_object() || answer.value("status", Json()) != "success")
        co_return std::nullopt;
    const auto data = answer.find("data");
    if (data == answer.end() || !data->is_object())
        co_return std::nullopt;
    const auto codes = data->find("codes");
    if (codes == data->end() || !codes->is_array() || codes->empty())
        co_return std::nullopt;
    co_return *data;
}

QCoro::Task<void> InviteViewModel::updateFromServer()
{
    const std::optional<QString> token = m_session.accessToken();
    if (!token)
        co_return;
    QPointer<InviteViewModel> self(this);
    Preferences &preferences = m_session.preferences();
    try {
        std::optional<Json> usable = co_await fetchUsable(*token);
        // With no usable code, the panel is asked to generate one and is then fetched once more; a
        // second miss leads to the failed view.
        if (!usable) {
            InviteCodeService service;
            co_await service.generateInviteCode(*token);
            usable = co_await fetchUsable(*token);
        }
        if (!self)
            co_return;
        if (!usable) {
            // A failure keeps an already held code on screen instead of switching to the failed
            // view.
            if (!hasCode(m_data))
                setLoadFailed(true);
            co_return;
        }
        setData(InviteCodesData::fromJson(*usable));
        setLoadFailed(false);
        // Only a usable answer is stored, as the data object's JSON text, which start reads back
        // on the next run.
        co_await preferences.saveStringByKey(panel_keys::userInvite,
                                             QString::fromStdString(usable->dump()));
    } catch (...) {
        appLog(AppLogLevel::debug, QStringLiteral("invite update failed: %1")
                                       .arg(exceptionText(std::current_exception())));
        if (self && !hasCode(m_data))
            setLoadFailed(true);
    }
}

QCoro::Task<void> InviteViewModel::retry()
{
    // Clearing the flag first shows the loading view while the retry runs.
    setLoadFailed(false);
    co_await updateFromServer();
}

void InviteViewModel::signInAgain()
{
    AccountSession &session = m_session;
    // logout runs before openSignIn, so the sign-in page opens with no account signed in.
    session.logout();
    session.openSignIn();
}

QString InviteViewModel::saveQrPicture(const QByteArray &png)
{
    // An empty picture does nothing and returns an empty path.
    if (png.isEmpty())
        return {};
    try {
        // A saved picture goes to the desktop directory, and the message shows its path with
        // native separators.
        const QString path = userShare()->desktopDirectory() + qrFileName();
        writePicture(path, png);
        emit message(appLocalizations.referQrSavedTo(QDir::toNativeSeparators(path)));
        return path;
    } catch (...) {
        emit message(
            errorToMessage(std::current_exception(), appLocalizations.referSaveQrFailed()));
    }
    return {};
}

void InviteViewModel::shareQrPicture(const QByteArray &png)
{
    if (png.isEmpty())
        return;
    try {
        // A shared picture goes to the temporary directory instead of the desktop.
        const QString path = QDir::tempPath() + qrFileName();
        writePicture(path, png);
        userShare()->shareFiles({path}, appLocalizations.referMyInviteQr());
    } catch (...) {
        emit message(
            errorToMessage(std::current_exception(), appLocalizations.referShareQrFailed()));
    }
}

void InviteViewModel::shareInvitationText()
{
    try {
        // A failure here is only logged, whereas the picture actions show a message.
        userShare()->shareText(invitationText(), appLocalizations.vpnInvitation());
    } catch (...) {
        appLog(AppLogLevel::warning, QStringLiteral("sharing the invitation text failed: %1")
                                         .arg(exceptionText(std::current_exception())));
    }
}

} // namespace ovra
