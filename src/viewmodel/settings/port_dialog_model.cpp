/*
 * Backs the port dialog. The constructor copies the five stored ports into editable texts, and
 * setText replaces one of them. error checks a field against all five texts through validatePort.
 * submit writes all five as numbers in one update of the patch configuration, and reset writes
 * defaults after a confirmation. Each of them emits closeRequested only after it has written.
 */
#include "viewmodel/settings/port_dialog_model.h"

#include <QPointer>

#include "app/app_state.h"
#include "model/config.h"
#include "l10n/app_localizations.h"
#include "state/notifiers.h"

namespace ovra {

PortDialogModel::PortDialogModel(const ViewModelContext &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
    // The texts are read once from the context's config. Nothing here refreshes them, so a change
    // to the stored ports made while the dialog is open is not shown.
    const ClashConfig &config = state.config.patchClashConfig;
    m_texts = {QString::number(config.mixedPort), QString::number(config.port),
               QString::number(config.socksPort), QString::number(config.redirPort),
               QString::number(config.tproxyPort)};
}

void PortDialogModel::setText(PortField field, const QString &text)
{
    // The field's enum value indexes the text array, so the PortField order must match the order
    // the constructor fills: mixed, port, socks, redir, tproxy.
    m_texts[std::size_t(field)] = text;
}

void PortDialogModel::setExpanded(bool expanded)
{
    // Returning early means expandedChanged fires only on a real change.
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    emit expandedChanged();
}

std::optional<QString> PortDialogModel::error(PortField field) const
{
    return validatePort(field, m_texts);
}

bool PortDialogModel::submit()
{
    bool valid = true;
    // Every field is checked instead of stopping at the first failure, so any failing hidden field
    // expands the form. The mixed port is shown even when collapsed, so its failure alone does not
    // expand.
    for (int i = 0; i < kPortFieldCount; ++i) {
        if (!error(PortField(i)))
            continue;
        valid = false;
        if (PortField(i) != PortField::mixedPort)
            setExpanded(true);
    }
    if (!valid)
        return false;
    // Each text is dereferenced after parsing, which relies on error() having passed for all five
    // fields just above.
    std::array<qint64, kPortFieldCount> ports{};
    for (int i = 0; i < kPortFieldCount; ++i)
        ports[std::size_t(i)] = *parseWholeNumber(m_texts[std::size_t(i)]);
    m_state.notifiers.settings.patchClashConfig.updateState(
        [&](ClashConfig c) -> std::optional<ClashConfig> {
            // These indices follow the PortField order, e.g. ports[1] is the text of field 1,
            // port.
            c.mixedPort = ports[0];
            c.port = ports[1];
            c.socksPort = ports[2];
            c.redirPort = ports[3];
            c.tproxyPort = ports[4];
            return c;
        });
    emit closeRequested();
    return true;
}

QCoro::Task<bool> PortDialogModel::reset()
{
    // The guard and the local copy of the context let the coroutine outlive the dialog. After the
    // await only the copy is used, and the signal is emitted only if the object still exists.
    QPointer<PortDialogModel> self(this);
    ViewModelContext state = m_state;
    const std::optional<bool> answer =
        co_await state.messages.showMessage(appLocalizations.resetTip());
    // A dismissed question (no value) and a refusal both return false without writing.
    if (answer != true)
        co_return false;
    state.notifiers.settings.patchClashConfig.updateState(
        [](ClashConfig c) -> std::optional<ClashConfig> {
            // Only the mixed port takes the default-constructed ClashConfig value; the other four
            // ports are set to zero.
            const ClashConfig defaults;
            c.mixedPort = defaults.mixedPort;
            c.port = 0;
            c.socksPort = 0;
            c.redirPort = 0;
            c.tproxyPort = 0;
            return c;
        });
    if (self)
        emit self->closeRequested();
    co_return true;
}

} // namespace ovra
