/*
 * The setting cards of the dashboard: outbound mode as a radio list, outbound mode as a segmented
 * bar, and the switch cards for TUN, system proxy and VPN. Each card makes its own view model
 * parented to itself, wraps its content in a DashboardCard through fill, and listens to the
 * model's change signal so the control always shows the stored value. SwitchCard also opens a
 * sheet of network settings built on a NetworkViewModel of its own.
 */
#include "ui/dashboard/setting_cards.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "ui/dashboard/dashboard_card_parts.h"
#include "ui/settings/network_list_view.h"
#include "ui/widgets/common_radio.h"
#include "ui/widgets/common_switch.h"
#include "ui/widgets/common_tab_bar.h"
#include "ui/widgets/list.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/radio_group.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/text.h"

namespace ovra::ui {

namespace {

QString modeLabel(Mode mode)
{
    // Rule has its own string; global and direct fall through to the lookup by name.
    switch (mode) {
    case Mode::rule:
        return appLocalizations.rule();
    case Mode::global:
        break;
    case Mode::direct:
        break;
    }
    return appLocalizations.byName(mode);
}

void fill(QWidget *owner, QWidget *child)
{
    // The owner gets a zero-margin layout, so the card fills it completely.
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

} // namespace

OutboundModeCard::OutboundModeCard(const ViewModelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_model(new OutboundModeViewModel(context, this))
{
    // Rows capture this plain model pointer instead of this.
    OutboundModeViewModel *model = m_model;
    m_group = new RadioGroup(
        QVariant::fromValue(int(m_model->mode())),
        [this](std::optional<QVariant> value) {
            if (value)
                m_model->choose(Mode(value->toInt()));
            // The group shows the stored mode, whatever was tapped.
            m_group->setValue(QVariant::fromValue(int(m_model->mode())));
        },
        this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // One row per offered mode, each with stretch 1, so the rows share the card's height equally.
    for (Mode mode : OutboundModeViewModel::offeredModes()) {
        ListItemOptions options;
        options.title = listTitle(modeLabel(mode));
        options.dense = true;
        options.padding = QMargins(4, 0, 4, 0);
        options.horizontalTitleGap = 8;
        options.minVerticalPadding = 0;
        auto *row =
            new ListItem(options, RadioAction{QVariant::fromValue(int(mode)),
                                              [model, mode] { model->choose(mode); }, m_group});
        // The radio inside the row gets the mode's label as its name, when the row has one.
        if (auto *radio = row->findChild<CommonRadio *>())
            radio->setAccessibleName(modeLabel(mode));
        column->addWidget(row, 1);
    }
    // The content gets no top padding under the header and the scaled 8 px padding on its other
    // sides.
    const int pad = qRound(NumExt::ap(8));
    fill(this, new DashboardCard(content, {2,
                                           Info{appLocalizations.outboundMode(),
                                                dashboardIcon(MaterialIcon::callSplit)},
                                           [] {}, QMargins(pad, 0, pad, pad)}));
    connect(m_model, &OutboundModeViewModel::modeChanged, this,
            [this] { m_group->setValue(QVariant::fromValue(int(m_model->mode()))); });
}

OutboundModeV2Card::OutboundModeV2Card(const ViewModelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_model(new OutboundModeViewModel(context, this))
{
    CommonTabBar::Options options;
    for (Mode mode : OutboundModeViewModel::offeredModes())
        options.children.push_back({QVariant::fromValue(int(mode)), modeLabel(mode)});
    OutboundModeViewModel *model = m_model;
    // An invalid value, meaning nothing is selected, changes nothing.
    options.onSelected = [model](const QVariant &value) {
        if (value.isValid())
            model->choose(Mode(value.toInt()));
    };
    options.padding = QMargins(4, 4, 4, 4);
    m_bar = new CommonTabBar(options);
    m_bar->setAccessibleName(appLocalizations.outboundMode());
    // The bar's segments keep their own height: it spans the card's width, centred in height.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    column->addWidget(m_bar);
    column->addStretch(1);
    // One row, no header, no press action, and a 12 by 8 padding in place of the default.
    auto *frame = new DashboardCard(content, {1, std::nullopt, {}, QMargins(12, 8, 12, 8)});
    fill(this, frame);
    // Runs now, on every mode change and on every theme change, because the thumb colours come
    // from the theme.
    applyMode();
    connect(m_model, &OutboundModeViewModel::modeChanged, this, [this] { applyMode(); });
    connect(&theme(), &Theme::changed, this, [this] { applyMode(); });
}

void OutboundModeV2Card::applyMode()
{
    const Mode mode = m_model->mode();
    const SchemeColors &c = theme().colors();
    // Rule uses the secondary container, global the darkened primary container, and any other mode
    // the tertiary container.
    QColor thumb = c.tertiaryContainer;
    if (mode == Mode::rule)
        thumb = c.secondaryContainer;
    else if (mode == Mode::global)
        thumb = theme().darken3PrimaryContainer();
    m_bar->setThumbColor(thumb);
    // Direct is not offered: no segment is selected then.
    m_bar->setSelectedValue(OutboundModeViewModel::offeredModes().contains(mode)
                                ? std::optional<QVariant>(QVariant::fromValue(int(mode)))
                                : std::nullopt);
}

SwitchCard::SwitchCard(const ViewModelContext &context, SwitchCardViewModel::Kind kind,
                       QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new SwitchCardViewModel(context, kind, this))
{
    Info info;
    switch (kind) {
    case SwitchCardViewModel::Kind::tun:
        info = {appLocalizations.tun(), dashboardIcon(MaterialIcon::stackedLineChart)};
        break;
    case SwitchCardViewModel::Kind::systemProxy:
        info = {appLocalizations.systemProxy(), dashboardIcon(MaterialIcon::shuffle)};
        break;
    case SwitchCardViewModel::Kind::vpn:
        // VPN reuses the TUN icon and has a fixed, unlocalized label.
        info = {QStringLiteral("VPN"), dashboardIcon(MaterialIcon::stackedLineChart)};
        break;
    }
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *options = new TooltipText(appLocalizations.options());
    // The style is applied once now and again on every theme change. The connection's context is
    // the label, so it ends when the label is destroyed.
    const auto style = [options] { theme().bodySmall().toLight().applyTo(options); };
    style();
    connect(&theme(), &Theme::changed, options, style);
    row->addWidget(options, 1, Qt::AlignVCenter);
    SwitchCardViewModel *model = m_model;
    // A toggle goes to the model. The model's valueChanged, connected below, sets the switch back
    // to the stored value.
    m_switch = new CommonSwitch(m_model->value(), [model](bool value) { model->setValue(value); });
    m_switch->setAccessibleName(info.label);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    // Pressing the card opens the settings sheet for this kind.
    fill(this, new DashboardCard(content, {1, info, [this] { openSheet(); }, std::nullopt}));
    connect(m_model, &SwitchCardViewModel::valueChanged, this,
            [this] { m_switch->setValue(m_model->value()); });
}

void SwitchCard::openSheet()
{
    const SwitchCardViewModel::Kind kind = m_model->kind();
    // The kind and context are copied so the sheet builder does not need this.
    const ViewModelContext context = m_context;
    showSheet(this, [kind, context](QWidget *, SheetType type) -> QWidget * {
        // Created without a parent and given the scaffold as parent below, so it lives exactly as
        // long as the sheet.
        auto *network = new NetworkViewModel(context);
        QList<QWidget *> rows;
        LocalText title;
        switch (kind) {
        case SwitchCardViewModel::Kind::tun:
            title = &AppLocalizations::tun;
            rows = {tunItem(network), tunStackItem(network)};
            break;
        case SwitchCardViewModel::Kind::systemProxy:
            title = &AppLocalizations::systemProxy;
            rows = {systemProxyItem(network), bypassDomainItem(network)};
            break;
        case SwitchCardViewModel::Kind::vpn:
            title = QStringLiteral("VPN");
            // The VPN sheet has three rows and reuses the TUN stack row.
            rows = {vpnItem(network), vpnSystemProxyItem(network), tunStackItem(network)};
            break;
        }
        auto *scaffold =
            new AdaptiveSheetScaffold(type, generateListView(generateSection(rows)), title);
        network->setParent(scaffold);
        return scaffold;
    });
}

} // namespace ovra::ui
