#include "ui/settings/advanced_config_view.h"

#include <QLabel>
#include <QScrollArea>

#include <QPainter>

#include "common/async.h"
#include "l10n/app_localizations.h"
#include "ui/settings/dns_list_view.h"
#include "ui/settings/localized_page.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/network_rows.h"
#include "ui/settings/setting_rows.h"
#include "ui/settings/settings_icons.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {
namespace {

ListItem *openRow(const QString &title, const QString &subtitle, SettingsIcon icon,
                  std::function<QWidget *()> page)
{
    ListItemOptions options;
    options.leading = settingsIcon(icon);
    options.title = listTitle(title);
    options.subtitle = listSubtitle(subtitle);
    OpenAction open;
    open.page = std::move(page);
    return new ListItem(options, open);
}

} // namespace

ReplayButton::ReplayButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ReplayButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ReplayButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ReplayButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SchemeColors &c = schemeColorsOf(this);
    const QPointF centre(width() / 2.0, height() / 2.0);
    if (m_hovered || showsFocusRing(this)) {
        QColor overlay = c.onSurfaceVariant;
        overlay.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(overlay);
        p.drawEllipse(centre, 20, 20);
    }
    material_icons::paint(p, MaterialIcon::replay, QRectF(centre - QPointF(12, 12), QSizeF(24, 24)),
                          c.onSurfaceVariant);
}

QWidget *buildNetworkPage(const ViewModelContext &state)
{
    return new LocalizedPage([state] {
        return new BaseScaffold(appLocalizations.network(), buildNetworkListView(state));
    });
}

QWidget *buildDnsPage(const ViewModelContext &state)
{
    return new LocalizedPage([state]() -> QWidget * {
        auto *model = new DnsViewModel(state);
        auto *reset = new ReplayButton;
        reset->setToolTip(appLocalizations.reset());
        reset->setAccessibleName(appLocalizations.reset());
        QObject::connect(reset, &QAbstractButton::clicked, model, [model] {
            runDetached(model->resetDns(), QStringLiteral("DNS reset"));
        });
        auto *page = new BaseScaffold(QStringLiteral("DNS"), buildDnsListView(model), {reset});
        model->setParent(page);
        return page;
    });
}

QWidget *buildAdvancedConfigView(const PageContext &context)
{
    return new LocalizedPage([context]() -> QWidget * {
        const ViewModelContext &state = context.state;
        const auto &l = appLocalizations;
        QList<QWidget *> rows{
            openRow(l.network(), l.networkDesc(), SettingsIcon::key,
                    [state] { return buildNetworkPage(state); }),
            openRow(QStringLiteral("DNS"), l.dnsDesc(), SettingsIcon::dns,
                    [state] { return buildDnsPage(state); }),
            openRow(l.addedRules(), l.controlGlobalAddedRules(), SettingsIcon::books,
                    [context] {
                        return buildSettingsSubPage(context.registry, kAddedRulesPageId);
                    }),
            openRow(l.script(), l.overrideScript(), SettingsIcon::rocket,
                    [context] { return buildSettingsSubPage(context.registry, kScriptsPageId); }),
        };
        return new BaseScaffold(l.advancedConfig(), generateListView(separatedRows(rows)));
    });
}

} // namespace ovra::ui
