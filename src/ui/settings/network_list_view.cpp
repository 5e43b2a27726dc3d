/*
 * Builds the network setting rows over a NetworkViewModel, and each call makes a fresh ListItem.
 * Three of the switches go through guardedSwitch. Its write calls model->request, and when that
 * returns false the current hint presenter shows the pre-ready hint for kPreReadyHintMs at the
 * bottom of the row's page. The switch's tooltip follows readyChanged. The presenter is one
 * function-local static that starts as showOnPage and can be replaced through
 * setPreReadyHintPresenter. NetworkListView creates its own model and fills itself with the System
 * and Options sections.
 */
#include "ui/settings/network_list_view.h"

#include <QScrollArea>

#include <QPointer>

#include "l10n/app_localizations.h"
#include "ui/settings/setting_rows.h"
#include "ui/widgets/list.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/snack_bar.h"

namespace ovra::ui {
namespace {

// The page that holds the row: the snack bar sits at its bottom.
QWidget *pageOf(QWidget *row)
{
    // Walks up the parents to the nearest CommonScaffold; with none found, the top-level window is
    // used.
    for (QWidget *w = row; w; w = w->parentWidget())
        if (qobject_cast<CommonScaffold *>(w))
            return w;
    return row->window();
}

void showOnPage(QWidget *context, const QString &text, int durationMs)
{
    // A null context shows nothing.
    if (context)
        SnackBar::show(pageOf(context), text, std::nullopt,
                       timing::Interval{std::chrono::milliseconds(durationMs)});
}

HintPresenter &presenter()
{
    // Created on first use and shared by every row; rows look it up at change time, so a
    // replacement also reaches rows made before it.
    static HintPresenter instance = showOnPage;
    return instance;
}

RowTexts texts(const QString &title, std::optional<QString> subtitle)
{
    RowTexts t;
    t.title = title;
    t.subtitle = std::move(subtitle);
    return t;
}

// A switch that writes only in the ready stage; its tooltip tells what to do first.
ListItem *guardedSwitch(NetworkViewModel *model, const QString &id, RowTexts rowTexts)
{
    auto *row = settingSwitchRow(model, id, std::move(rowTexts),
                                 [model, id](ListItem *row, bool value) {
                                     // The hint appears only when the model refuses the write; the
                                     // row pointer is checked before it is used.
                                     if (!model->request(id, value) && row)
                                         presenter()(row, NetworkViewModel::preReadyHint(),
                                                     kPreReadyHintMs);
                                 });
    // Empty tooltip once ready, the hint before that.
    auto updateTip = [row, model] {
        row->setToolTip(model->isReady() ? QString() : NetworkViewModel::preReadyHint());
    };
    updateTip();
    // The row is the connection's context, so the update stops when the row is destroyed.
    QObject::connect(model, &NetworkViewModel::readyChanged, row, updateTip);
    return row;
}

} // namespace

ListItem *systemProxyItem(NetworkViewModel *model)
{
    return guardedSwitch(model, QStringLiteral("systemProxy"),
                         texts(appLocalizations.systemProxy(), appLocalizations.systemProxyDesc()));
}

ListItem *bypassDomainItem(NetworkViewModel *model)
{
    return settingListRow(model, QStringLiteral("bypassDomain"),
                          texts(appLocalizations.bypassDomain(), appLocalizations.bypassDomainDesc()),
                          appLocalizations.bypassDomain());
}

ListItem *tunItem(NetworkViewModel *model)
{
    return guardedSwitch(model, QStringLiteral("tun.enable"),
                         texts(appLocalizations.tun(), appLocalizations.tunDesc()));
}

ListItem *tunStackItem(NetworkViewModel *model)
{
    return settingOptionsRow(model, QStringLiteral("tun.stack"),
                             texts(appLocalizations.stackMode(), std::nullopt),
                             enumOptionsSpec(QStringLiteral("tun.stack"), appLocalizations.stackMode()));
}

ListItem *vpnItem(NetworkViewModel *model)
{
    // Unlike the other switches this one is not guarded, so it writes in any stage.
    return settingSwitchRow(model, QStringLiteral("vpn.enable"),
                            texts(QStringLiteral("VPN"), appLocalizations.vpnEnableDesc()));
}

ListItem *vpnSystemProxyItem(NetworkViewModel *model)
{
    return guardedSwitch(model, QStringLiteral("vpn.systemProxy"),
                         texts(appLocalizations.systemProxy(), appLocalizations.systemProxyDesc()));
}

QList<QWidget *> networkItems(NetworkViewModel *model)
{
    // System section first, then Options; the list order is the order on the page.
    return generateSection({systemProxyItem(model), bypassDomainItem(model)}, false,
                           appLocalizations.system()) +
           generateSection({tunItem(model), tunStackItem(model)}, false,
                           appLocalizations.options());
}

NetworkListView::NetworkListView(const ViewModelContext &state, QWidget *parent)
    : QScrollArea(parent)
{
    // Parented to the view, so the model lives exactly as long as it.
    auto *model = new NetworkViewModel(state, this);
    fillListView(this, networkItems(model));
}

void setPreReadyHintPresenter(HintPresenter next)
{
    // An empty function brings back the snack bar instead of being stored, since calling an empty
    // std::function throws.
    presenter() = next ? std::move(next) : showOnPage;
}

} // namespace ovra::ui
