/*
 * Builds the tools page and its language row. Each build of the page content makes a new
 * ToolsViewModel, turns its more-section items into navigation rows, adds the settings and other
 * sections, and wraps them in a scroll list inside a scaffold. The model is parented to that
 * scaffold, so it lives exactly as long as the content built with it. The model's moreItemsChanged
 * signal asks the page, through a guarded pointer, to rebuild, which makes a fresh model and
 * content. The language row keeps its dialog action and subtitle in step with the model's
 * localeChanged signal.
 */
#include "ui/settings/tools_view.h"

#include <QLabel>
#include <QScrollArea>

#include "l10n/app_localizations.h"
#include "ui/settings/about_view.h"
#include "ui/settings/advanced_config_view.h"
#include "ui/settings/application_setting_view.h"
#include "ui/settings/config_view.h"
#include "ui/widgets/localized_page.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/settings_icons.h"
#include "ui/shell/shell_icons.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/list.h"
#include "ui/widgets/list_header.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/scaffold.h"

namespace ovra::ui {
namespace {

ListItem *openRow(const QString &title, std::optional<QString> subtitle, SettingsIcon icon,
                  std::function<QWidget *()> page)
{
    ListItemOptions options;
    options.leading = settingsIcon(icon);
    options.title = listTitle(title);
    // The about row passes no subtitle, so it shows its title alone.
    options.subtitle = subtitle ? listSubtitle(*subtitle) : nullptr;
    OpenAction open;
    open.page = std::move(page);
    open.blur = true;
    return new ListItem(options, open);
}

// Together with choiceOf this maps the "Default" choice (no locale) to an invalid QVariant and
// back, so it can sit in the option list beside real locale strings: nullopt gives QVariant(),
// which is not valid and so gives nullopt again, while a string s survives the round trip as s.
QVariant choiceValue(const std::optional<QString> &choice)
{
    return choice ? QVariant(*choice) : QVariant();
}

std::optional<QString> choiceOf(const QVariant &value)
{
    // An invalid value is the "Default" entry, not an error.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

} // namespace

QList<QWidget *> navigationMenu(const QList<NavigationItem> &items, PageRegistry &registry)
{
    QList<QWidget *> rows;
    for (const NavigationItem &item : items) {
        const PageLabel label = item.label;
        ListItemOptions options;
        options.leading = new IconView(shellIcon(registry.icon(label), QColor(Qt::black)), 24);
        options.title =
            listTitle(appLocalizations.byName(QString::fromStdString(enumName(label))));
        OpenAction open;
        // The registry is captured by reference, so it must outlive every row that can still be
        // tapped.
        open.page = [&registry, label] { return registry.build(label); };
        open.blur = true;
        rows << new ListItem(options, open);
    }
    return generateSection(rows, true, appLocalizations.more());
}

ListItem *localeItem(ToolsViewModel *model)
{
    // The subtitle label is kept so the localeChanged handler can change its text in place instead
    // of rebuilding the row.
    auto *subtitle = listSubtitle(ToolsViewModel::localeLabel(model->locale()));
    ListItemOptions options;
    options.leading = settingsIcon(SettingsIcon::language);
    options.title = listTitle(appLocalizations.language());
    options.subtitle = subtitle;
    // A fresh action is made on every call, so the dialog opens on the choice current at that
    // moment. The QPointer lets a dialog outlive a deleted model without touching it.
    auto make = [model = QPointer<ToolsViewModel>(model)]() -> RowAction {
        OptionsAction d;
        d.title = appLocalizations.language();
        for (const std::optional<QString> &choice : ToolsViewModel::localeChoices())
            d.options << choiceValue(choice);
        // With the model gone, the dialog opens with no option selected.
        d.value = model ? choiceValue(model->currentChoice()) : QVariant();
        d.textBuilder = [](const QVariant &value) {
            return ToolsViewModel::localeLabel(choiceOf(value));
        };
        d.onChanged = [model](const DialogResult<QVariant> &result) {
            // "Default" is an option of its own; a dismissal or the chosen option toggled off
            // leaves the stored locale as it is.
            if (model && result.hasValue())
                model->setLocale(choiceOf(result.value()));
        };
        return d;
    };
    auto *row = new ListItem(options, make());
    // The row is the connection's context object, so the handler is dropped when the row is
    // destroyed. Swapping in a new action makes the next dialog start from the new locale.
    QObject::connect(model, &ToolsViewModel::localeChanged, row, [row, model, subtitle, make] {
        row->setAction(make());
        subtitle->setText(ToolsViewModel::localeLabel(model->locale()));
    });
    return row;
}

namespace {

// The page's content, built again on a language change and when the more section's entries
// change.
QWidget *toolsContent(const PageContext &context, QPointer<LocalizedPage> page)
{
    const ViewModelContext &state = context.state;
    const auto &l = appLocalizations;
    // The model has no parent until it is set at the end of the build; each rebuild creates a
    // separate model.
    auto *model = new ToolsViewModel(state);
    // The page pointer is a QPointer because the signal can arrive after the page itself is gone.
    QObject::connect(model, &ToolsViewModel::moreItemsChanged, model, [page] {
        if (page)
            page->rebuild();
    });
    ListItemOptions loopback;
    loopback.leading = settingsIcon(SettingsIcon::lockOpen);
    loopback.title = listTitle(l.loopback());
    loopback.subtitle = listSubtitle(l.loopbackDesc());
    QPointer<ToolsViewModel> vm(model);
    loopback.onTap = [vm] {
        if (vm)
            vm->startLoopbackTool();
    };
    QList<QWidget *> settings{
        localeItem(model),
        openRow(l.theme(), l.themeDesc(), SettingsIcon::palette,
                [context] { return buildSettingsSubPage(context.registry, kThemePageId); }),
        new ListItem(loopback, PlainAction{}),
        openRow(l.basicConfig(), l.basicConfigDesc(), SettingsIcon::build,
                [state] { return new ConfigView(state); }),
        openRow(l.advancedConfig(), l.advancedConfigDesc(), SettingsIcon::tune,
                [context] { return new AdvancedConfigView(context); }),
        openRow(l.application(), l.applicationDesc(), SettingsIcon::settings,
                [state] { return new ApplicationSettingView(state); }),
    };
    QList<QWidget *> items = navigationMenu(model->moreItems(), context.registry);
    // The settings section gets true only when there is no more section above it.
    items += generateSection(settings, items.isEmpty(), l.settings());
    items += generateSection({openRow(l.about(), std::nullopt, SettingsIcon::info,
                                      [state] { return new AboutView(state); })},
                             false, l.other());
    QScrollArea *list = generateListView(items);
    // The position is stored under the fixed key "tools", so every build of this page reads and
    // writes the same stored position.
    keepScrollPosition(list, QStringLiteral("tools"));
    auto *scaffold = new CommonScaffold([&] {
        CommonScaffold::Props props;
        props.title = l.tools();
        props.body = list;
        return props;
    }());
    // Ties the model's lifetime to this build's scaffold, so a rebuild drops the old model along
    // with the old content.
    model->setParent(scaffold);
    return scaffold;
}

} // namespace

// The builder converts `this` to a QPointer, so rebuild requests from an old model check that the
// page still exists.
ToolsView::ToolsView(const PageContext &context, QWidget *parent)
    : LocalizedPage([this, context] { return toolsContent(context, this); }, parent)
{}

} // namespace ovra::ui
