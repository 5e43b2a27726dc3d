/*
 * Builds one row whose behavior follows the RowAction variant it holds: a switch, a radio, an
 * input or options dialog, a page opened from the row, or a plain tap. Every kind wraps a ListTile
 * built from the shared options. Callbacks read m_action when they run instead of capturing the
 * action, so setAction() can swap in a new action of the same kind without rebuilding the row. The
 * openers are coroutines that copy what they need from the action before awaiting the dialog or
 * page. On mobile, an open row grows its page out of the row through an OpenContainer.
 */
#include "ui/widgets/list_item.h"
#include "ui/widgets/list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/layout.h"
#include "ui/widgets/card.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/common_check_box.h"
#include "ui/widgets/common_radio.h"
#include "ui/widgets/common_switch.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/input.h"
#include "ui/widgets/open_container.h"
#include "ui/widgets/scaffold.h" // sheet.h uses its app bar type
#include "ui/widgets/scroll.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

ListItem::ListItem(ListItemOptions options, RowAction action, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_action(std::move(action))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The switch's own change and a tap on the row both call the current onChanged; a tap passes
    // the negation of the stored value, so a value of true calls onChanged(false).
    if (auto *d = std::get_if<SwitchAction>(&m_action)) {
        auto *toggle = m_switch = new CommonSwitch(d->value, [this](bool v) {
            if (auto *sw = std::get_if<SwitchAction>(&m_action); sw && sw->onChanged)
                sw->onChanged(v);
        });
        m_tile = buildListTile(
            [this] {
                auto *sw = std::get_if<SwitchAction>(&m_action);
                if (sw && sw->onChanged)
                    sw->onChanged(!sw->value);
            },
            nullptr, toggle);
    } else if (auto *d = std::get_if<RadioAction>(&m_action)) {
        // The radio becomes the tile's leading widget, in place of options.leading.
        auto *radio = new CommonRadio(d->value, d->group);
        m_tile = buildListTile(
            [this] {
                auto *r = std::get_if<RadioAction>(&m_action);
                if (r && r->onTap)
                    r->onTap();
            },
            radio, nullptr);
    } else if (std::holds_alternative<InputAction>(m_action)) {
        m_tile = buildListTile([this] { openInput(); }, nullptr, nullptr);
    } else if (std::holds_alternative<OptionsAction>(m_action)) {
        m_tile = buildListTile([this] { openOptions(); }, nullptr, nullptr);
    } else if (std::holds_alternative<OpenAction>(m_action)) {
        // The page and the callback are read when used: the row may get a new action. The
        // callback is reached through a holder the container keeps, so a page's result still
        // reaches the latest callback after the row was destroyed.
        m_openChanged = std::make_shared<std::function<void(const RouteResult &)>>(
            std::get<OpenAction>(m_action).onChanged);
        // The container builds the closed tile itself, so m_tile stays null until the container
        // asks for it. The container is added in place of a tile, hence the early return.
        m_container = new OpenContainer(
            [this](OpenContainer::OpenFn) -> QWidget * {
                m_tile = buildListTile([this] { openAction(); }, nullptr, nullptr);
                return m_tile;
            },
            [this](OpenContainer::CloseFn) -> QWidget * {
                const auto *open = std::get_if<OpenAction>(&m_action);
                // An action without a page still opens, as an empty widget.
                return open && open->page ? open->page() : new QWidget;
            },
            [changed = m_openChanged](const RouteResult &result) {
                if (const auto callback = *changed)
                    callback(result);
            },
            this);
        layout->addWidget(m_container);
        return;
    } else {
        // Plain rows use options.onTap. When it is empty, the tile shows the arrow cursor.
        m_tile = buildListTile(m_options.onTap, nullptr, nullptr);
    }
    layout->addWidget(m_tile);
}

ListTile *ListItem::buildListTile(std::function<void()> tap, QWidget *leading, QWidget *trailing)
{
    ListTile::Parts parts;
    // A leading widget from the action takes precedence over the one in the options.
    parts.leading = leading ? leading : m_options.leading;
    parts.title = m_options.title;
    parts.subtitle = m_options.subtitle;
    parts.trailing = trailing;
    parts.padding = m_options.padding;
    parts.dense = m_options.dense.value_or(false);
    parts.horizontalTitleGap = m_options.horizontalTitleGap.value_or(16);
    parts.minVerticalPadding = 12;
    return new ListTile(parts, std::move(tap), this);
}

bool ListItem::setAction(RowAction action)
{
    // Only the same variant kind may replace the action; for example, a switch row given an
    // InputAction returns false and keeps its old action.
    if (action.index() != m_action.index())
        return false;
    m_action = std::move(action);
    // m_switch exists only on switch rows, so only they update the visible toggle.
    if (auto *d = std::get_if<SwitchAction>(&m_action); d && m_switch)
        m_switch->setValue(d->value);
    // The container's close handler reads this shared holder, so a result arriving later reaches
    // the newest callback.
    if (auto *d = std::get_if<OpenAction>(&m_action); d && m_openChanged)
        *m_openChanged = d->onChanged;
    return true;
}

void ListItem::tap()
{
    // An open row's tile exists only once its container has built it; before that, tap() does
    // nothing.
    if (m_tile)
        m_tile->tap();
}

QCoro::Task<void> ListItem::openInput()
{
    // The action is copied, so a setAction() during the await does not change this dialog's
    // options or callback.
    const InputAction d = std::get<InputAction>(m_action);
    InputDialog::Options options;
    options.title = d.title;
    options.value = d.value;
    options.suffixText = d.suffixText;
    options.validator = d.validator;
    options.resetValue = d.resetValue;
    // The callback is kept, so the result reaches it even when the row is gone by then.
    const auto onChanged = d.onChanged;
    auto shown = showInputDialog(this, options);
    const DialogResult<QString> result = co_await shown;
    if (onChanged)
        onChanged(result);
}

QCoro::Task<void> ListItem::openOptions()
{
    const OptionsAction d = std::get<OptionsAction>(m_action);
    const auto onChanged = d.onChanged;
    auto shown = showOptionsDialog(this, d.title, d.options, d.value, d.textBuilder);
    const DialogResult<QVariant> result = co_await shown;
    if (onChanged)
        onChanged(result);
}

QCoro::Task<void> ListItem::openAction()
{
    const OpenAction d = std::get<OpenAction>(m_action);
    // On mobile the container opens the page. Other view modes push an extended page with the
    // action's width and blur.
    if (viewModeOf(this) == ViewMode::mobile) {
        // The page grows out of the row; the container hands its result to the callback.
        if (m_container)
            m_container->open();
        co_return;
    }
    ExtendProps props;
    props.maxWidth = d.maxWidth;
    props.blur = d.blur;
    // Always a page here, never a side sheet.
    props.forcePage = true;
    const auto page = d.page;
    const auto onChanged = d.onChanged;
    auto shown = showExtendAsync(
        this, [page](QWidget *, SheetType) { return page ? page() : new QWidget; }, props);
    const RouteResult result = co_await shown;
    if (onChanged)
        onChanged(result);
}

} // namespace ovra::ui
