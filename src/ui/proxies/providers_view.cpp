/*
 * Builds the providers sheet: a scroll area whose column is rebuilt from the view model's proxy
 * and rule providers each time the view model reports a change, with one ProviderItem row per
 * provider. Each row shows the provider's age and entry count, its subscription usage and a row of
 * action chips. The upload chip sends the picked file's bytes to the view model. For HTTP
 * providers a sync chip starts an update, and a spinner takes its place while an update is
 * running. The file picker is a replaceable function kept in one static slot; by default it opens
 * a file dialog on the downloads folder.
 */
#include "ui/proxies/providers_view.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "app/global_state.h"
#include "common/async.h"
#include "common/date_time_ext.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/material_icon.h"
#include "ui/proxies/proxies_view.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/list.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/subscription_info_view.h"
#include "ui/widgets/theme.h"
#include "viewmodel/proxies/providers_view_model.h"

namespace ovra::ui {

namespace {
// Returns nullopt both when the dialog is cancelled (an empty path) and when the chosen file
// cannot be opened, so a caller cannot tell these apart; otherwise it returns the whole file
// content.
std::optional<QByteArray> pickWithDialog(QWidget *parent)
{
    const QString path = QFileDialog::getOpenFileName(
        parent, QString(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The function-local static sets up the default picker on first use, and setProviderFilePicker
// assigns through this same reference.
ProviderFilePicker &picker()
{
    static ProviderFilePicker instance = pickWithDialog;
    return instance;
}

// Turns the unit chosen by lastUpdateTimeDesc into its localized phrase, narrowing the count to
// int; for example (hours, 3) gives hoursAgo(3). justNow ignores the count and shares the final
// return with any value the switch does not name.
QString ageText(AgeUnit unit, qint64 count)
{
    const AppLocalizations &l = appLocalizations;
    switch (unit) {
    case AgeUnit::years:
        return l.yearsAgo(int(count));
    case AgeUnit::months:
        return l.monthsAgo(int(count));
    case AgeUnit::days:
        return l.daysAgo(int(count));
    case AgeUnit::hours:
        return l.hoursAgo(int(count));
    case AgeUnit::minutes:
        return l.minutesAgo(int(count));
    case AgeUnit::justNow:
        break;
    }
    return l.justNow();
}

// Plain text format makes markup-like characters in the text show literally instead of being read
// as rich text.
QLabel *plainLabel(const QString &text, const TextStyle &style)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    style.applyTo(label);
    return label;
}
} // namespace

// An empty function puts the dialog picker back, so the slot never holds an empty std::function,
// which would throw when called.
void setProviderFilePicker(ProviderFilePicker next)
{
    picker() = next ? std::move(next) : ProviderFilePicker(pickWithDialog);
}

QString ProviderItem::providerDesc(const ExternalProvider &provider)
{
    // A provider with no valid update time, or with one at or before the epoch, gets no
    // description, and the constructor then leaves the label out.
    if (!provider.updateAt.isValid() || provider.updateAt.toMSecsSinceEpoch() <= 0)
        return {};
    QString text = DateTimeExtension::lastUpdateTimeDesc(provider.updateAt, ageText);
    // For example, a count of 120 appends "  ·  120" followed by the localized entries word.
    if (provider.count != 0)
        text +=
            QStringLiteral("  ·  ") + QString::number(provider.count) + appLocalizations.entries();
    return text;
}

ProviderItem::ProviderItem(ProvidersViewModel *viewModel, const ExternalProvider &provider,
                           QWidget *parent)
    : QWidget(parent)
    , m_vm(viewModel)
    , m_provider(provider)
{
    auto *below = new QWidget;
    auto *column = new QVBoxLayout(below);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The label starts empty and is filled through the lambda given to localizeText; that lambda
    // captures a copy of the provider, so it never reads this row's members.
    if (!providerDesc(provider).isEmpty()) {
        QLabel *desc = plainLabel(QString(), theme().bodySmall());
        localizeText(desc, [provider] { return providerDesc(provider); });
        column->addWidget(desc);
    }
    if (provider.subscriptionInfo)
        column->addWidget(new SubscriptionInfoView(provider.subscriptionInfo));
    auto *chips = new QHBoxLayout;
    chips->setContentsMargins(0, 4, 0, 4);
    chips->setSpacing(8);
    const QColor iconColor = theme().colors().onSurfaceVariant;
    auto *upload = new CommonChip(
        &AppLocalizations::upload, [this] { handleSideLoadProvider(); }, ChipType::action,
        material_icons::icon(MaterialIcon::upload, iconColor));
    m_upload = upload;
    chips->addWidget(upload);
    // Only HTTP providers get an update action. While an update runs, a 20×20 spinner stands in
    // for the sync chip, so m_sync and m_progress are never both set.
    if (provider.vehicleType == QStringLiteral("HTTP")) {
        if (provider.isUpdating) {
            auto *progress = new CommonCircleLoading;
            progress->setFixedSize(20, 20);
            m_progress = progress;
            chips->addWidget(progress);
        } else {
            auto *sync = new CommonChip(
                &AppLocalizations::sync, [this] { handleUpdateProvider(); }, ChipType::action,
                material_icons::icon(MaterialIcon::sync, iconColor));
            m_sync = sync;
            chips->addWidget(sync);
        }
    }
    chips->addStretch(1);
    column->addLayout(chips);

    // The description, usage view and chips are placed in the subtitle slot, beneath the title
    // made from the provider name.
    ListItemOptions options;
    options.title = listTitle(provider.name);
    options.subtitle = below;
    auto *row = new ListItem(options);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
}

void ProviderItem::handleUpdateProvider()
{
    runDetached(m_vm->updateProvider(m_provider.name), QStringLiteral("updateProvider"));
}

void ProviderItem::handleSideLoadProvider()
{
    // The dialog runs its own event loop: a change of the providers meanwhile rebuilds the list
    // and deletes this row. Everything needed afterwards is taken now; no member is read later.
    const QString name = m_provider.name;
    // The QPointer turns null if the view model is destroyed while the dialog is open, and then
    // nothing is sent.
    const QPointer<ProvidersViewModel> vm = m_vm;
    // A cancelled or unreadable pick still reaches sideLoadProvider, as nullopt.
    const std::optional<QByteArray> bytes = picker()(window());
    if (vm)
        runDetached(vm->sideLoadProvider(name, bytes), QStringLiteral("sideLoadProvider"));
}

ProvidersView::ProvidersView(const ViewModelContext &context, SheetType type, QWidget *parent)
    : QWidget(parent)
    , m_vm(new ProvidersViewModel(context, this))
{
    auto *body = new QWidget;
    m_list = new QVBoxLayout(body);
    m_list->setContentsMargins(0, 0, 0, 16);
    m_list->setSpacing(0);
    // The trailing stretch keeps the rows at the top; rebuild always inserts its content at index
    // 0, ahead of the stretch.
    m_list->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    auto *updateAll = new ProxiesIconButton(MaterialIcon::sync, &AppLocalizations::sync);
    connect(updateAll, &QAbstractButton::clicked, this,
            [this] { runDetached(m_vm->updateProviders(), QStringLiteral("updateProviders")); });
    m_updateAll = updateAll;
    auto *sheet =
        new AdaptiveSheetScaffold(type, scroll, &AppLocalizations::providers, {updateAll});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sheet);
    // Connected before the first rebuild, so every later change in the providers replaces the
    // rows.
    connect(m_vm, &ProvidersViewModel::providersChanged, this, &ProvidersView::rebuild);
    rebuild();
}

QList<ProviderItem *> ProvidersView::items() const
{
    // Only rows under the current content are found; a replaced content that is waiting for
    // deletion is no longer m_content.
    return m_content ? m_content->findChildren<ProviderItem *>() : QList<ProviderItem *>();
}

void ProvidersView::rebuild()
{
    // A rebuild may run inside the press of a chip of the old rows.
    if (m_content) {
        // Hidden at once so the old and new contents never show together; deleteLater postpones
        // destruction until control returns to the event loop.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titles.clear();
    // Adds one section. Its title is recorded only when the section has rows, and generateSection
    // is told whether this section is the first one shown.
    const auto section = [&](const QList<ExternalProvider> &providers, CatalogueText title,
                             bool first) {
        QList<QWidget *> rows;
        for (const ExternalProvider &provider : providers)
            rows << new ProviderItem(m_vm, provider);
        if (!rows.isEmpty())
            m_titles << catalogueText(title);
        for (QWidget *w : generateSection(rows, first, title))
            column->addWidget(w);
    };
    section(m_vm->proxyProviders(), &AppLocalizations::proxyProviders, true);
    // The rule section counts as first when the proxy section recorded no title. For example, zero
    // proxy providers and two rule providers give m_titles holding only the rule providers title,
    // with that section first.
    section(m_vm->ruleProviders(), &AppLocalizations::ruleProviders, m_titles.isEmpty());
    m_list->insertWidget(0, m_content);
}

} // namespace ovra::ui
