/*
 * Builds settings-style list rows and their helpers: a tappable tile, rows driven by an action
 * variant, section headers, dividers, a scrolling column and card-wrapped rows. The action variant
 * covers a switch, a radio, an input or options dialog, an opened page, or a plain tap. ListItem
 * chooses its widgets from the action's kind once, in the constructor, and makes its ListTile
 * through buildListTile. setAction may later swap in only an action of that same kind. Dialogs and
 * pages are shown from coroutines that copy the action before waiting. The card rows put a
 * ListTile inside a CommonCard, which takes the presses.
 */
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

// The label has no parent, so the caller's layout takes it. Its style is applied now and again on
// every theme change. The connection uses the label as context, so it ends when the label is
// destroyed.
QLabel *listTitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    const auto style = [label] {
        theme().bodyLarge().withColor(schemeColorsOf(label).onSurface).applyTo(label);
    };
    style();
    QObject::connect(&theme(), &Theme::changed, label, style);
    return label;
}

// Works like listTitle, with the smaller body style and the variant text colour.
QLabel *listSubtitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    const auto style = [label] {
        theme().bodyMedium().withColor(schemeColorsOf(label).onSurfaceVariant).applyTo(label);
    };
    style();
    QObject::connect(&theme(), &Theme::changed, label, style);
    return label;
}

// The parts' widgets are moved into the tile's row in this order: leading, the title gap, and the
// title/subtitle column, which takes all spare width. Then come a fixed 16-pixel gap and the
// trailing widget. Example: a top padding of 4 with a minimum of 12 gives a top margin of 12.
ListTile::ListTile(Parts parts, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_parts(parts)
    , m_onTap(std::move(onTap))
{
    // Without this attribute the tile receives no HoverEnter or HoverLeave events for event() to
    // track.
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    // A dense row keeps the minimum vertical padding too.
    const int v = parts.minVerticalPadding;
    row->setContentsMargins(parts.padding.left(), std::max(parts.padding.top(), v),
                            parts.padding.right(), std::max(parts.padding.bottom(), v));
    row->setSpacing(0);
    if (parts.leading) {
        row->addWidget(parts.leading, 0, Qt::AlignVCenter);
        row->addSpacing(parts.horizontalTitleGap);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->setContentsMargins(0, 0, 0, 0);
    if (parts.title)
        texts->addWidget(parts.title);
    if (parts.subtitle)
        texts->addWidget(parts.subtitle);
    row->addLayout(texts, 1);
    if (parts.trailing) {
        row->addSpacing(16);
        row->addWidget(parts.trailing, 0, Qt::AlignVCenter);
    }
    if (parts.minHeight > 0)
        setMinimumHeight(parts.minHeight);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Fixed vertically: the height is the layout's hint, and at least minHeight when that is set.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ListTile::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ListTile::tap()
{
    if (m_onTap) {
        // The callback is copied before it runs, so it stays alive even if it replaces the tile's
        // callback through setOnTap.
        const auto callback = m_onTap;
        callback();
    }
}

bool ListTile::event(QEvent *event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        // A tile that is not tappable never shows the hover highlight, and leaving always clears
        // it.
        m_hovered = event->type() == QEvent::HoverEnter && isTappable();
        update();
    }
    return QWidget::event(event);
}

void ListTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isTappable()) {
        m_pressed = true;
        update();
        // Accepting the press makes the matching release come to this tile.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ListTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        update();
        // Releasing outside the tile cancels the tap, and the pressed state is cleared either way.
        if (rect().contains(event->position().toPoint()))
            tap();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ListTile::paintEvent(QPaintEvent *)
{
    // An idle tile paints nothing. A pressed tile gets a stronger overlay (alpha 26) than a
    // hovered one (20), in the scheme's text colour.
    if (!m_hovered && !m_pressed)
        return;
    QPainter p(this);
    const QColor ink = schemeColorsOf(this).onSurface;
    p.fillRect(rect(), withAlpha(ink, m_pressed ? 26 : 20));
}

// ---------------------------------------------------------------------------------------------

ListItem::ListItem(ListItemOptions options, RowAction action, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_action(std::move(action))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // The action's kind fixes which widgets the row holds for its lifetime, which is why setAction
    // accepts only the same kind.
    if (auto *d = std::get_if<SwitchAction>(&m_action)) {
        // Both the switch's callback and the row tap look up the current action when they run, so
        // the callback from a later setAction is the one called. A row tap sends the negation of
        // the action's stored value.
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
        // The radio goes in the leading slot and replaces any leading widget from the options.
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
        // The first builder makes the row's tile, so m_tile is set only once the container calls
        // it, and until then tap() does nothing. The second builder makes the page on each call,
        // or an empty widget when the action has no page.
        m_container = new OpenContainer(
            [this](OpenContainer::OpenFn) -> QWidget * {
                m_tile = buildListTile([this] { openAction(); }, nullptr, nullptr);
                return m_tile;
            },
            [this](OpenContainer::CloseFn) -> QWidget * {
                const auto *open = std::get_if<OpenAction>(&m_action);
                return open && open->page ? open->page() : new QWidget;
            },
            [changed = m_openChanged](const RouteResult &result) {
                if (const auto callback = *changed)
                    callback(result);
            },
            this);
        layout->addWidget(m_container);
        // Returns early because the container, not a bare tile, is the row's only child in the
        // layout.
        return;
    } else {
        m_tile = buildListTile(m_options.onTap, nullptr, nullptr);
    }
    layout->addWidget(m_tile);
}

// Defaults are no density, a 16-pixel title gap and a 12-pixel minimum vertical padding. A leading
// widget passed in wins over the one in the options.
ListTile *ListItem::buildListTile(std::function<void()> tap, QWidget *leading, QWidget *trailing)
{
    ListTile::Parts parts;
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

// Returns false and changes nothing when the new action is of a different kind from the one the
// row was built for. Otherwise the switch is set to the new value, and the open row's shared
// holder gets the new callback.
bool ListItem::setAction(RowAction action)
{
    if (action.index() != m_action.index())
        return false;
    m_action = std::move(action);
    if (auto *d = std::get_if<SwitchAction>(&m_action); d && m_switch)
        m_switch->setValue(d->value);
    if (auto *d = std::get_if<OpenAction>(&m_action); d && m_openChanged)
        *m_openChanged = d->onChanged;
    return true;
}

void ListItem::tap()
{
    if (m_tile)
        m_tile->tap();
}

QCoro::Task<void> ListItem::openInput()
{
    // Copied by value because m_action may be replaced while the dialog is open.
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
    // The result goes to the callback as it is, and this coroutine does not inspect it.
    const DialogResult<QString> result = co_await shown;
    if (onChanged)
        onChanged(result);
}

QCoro::Task<void> ListItem::openOptions()
{
    // Follows the same copy-then-await pattern as openInput.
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
    // The page factory and the callback are copied out, so later changes to m_action do not affect
    // this page. A missing factory gives an empty page.
    const auto page = d.page;
    const auto onChanged = d.onChanged;
    auto shown = showExtendAsync(
        this, [page](QWidget *, SheetType) { return page ? page() : new QWidget; }, props);
    const RouteResult result = co_await shown;
    if (onChanged)
        onChanged(result);
}

// ---------------------------------------------------------------------------------------------

QMargins listHeaderPadding()
{
    theme(); // the text scale is in force before the first read fixes the padding
    return ovra::listHeaderPadding().toMargins();
}

ListHeader::ListHeader(const QString &title, QList<QWidget *> actions,
                       std::optional<QMargins> padding, QWidget *parent)
    : QWidget(parent)
    , m_padding(padding.value_or(listHeaderPadding()))
{
    // The title label takes the spare width. The actions follow at the right, with 8 pixels after
    // them.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(m_padding);
    row->setSpacing(0);
    auto *label = new QLabel(title, this);
    label->setTextFormat(Qt::PlainText);
    const auto style = [label] {
        const SchemeColors &c = schemeColorsOf(label);
        // Falls back to onSurface when the scheme has no valid variant colour. The text is drawn
        // at alpha 204 and demibold.
        const QColor base = c.onSurfaceVariant.isValid() ? c.onSurfaceVariant : c.onSurface;
        TextStyle s = theme().labelLarge().withColor(withAlpha(base, 204));
        s.font.setWeight(QFont::DemiBold);
        s.applyTo(label);
    };
    style();
    connect(&theme(), &Theme::changed, label, style);
    row->addWidget(label, 1, Qt::AlignLeft | Qt::AlignVCenter);
    auto *end = new QHBoxLayout;
    end->setSpacing(0);
    for (QWidget *action : actions)
        end->addWidget(action);
    end->addSpacing(8);
    row->addLayout(end);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

namespace {

class Divider : public QWidget
{
public:
    Divider(int indent, int endIndent)
        : m_indent(indent)
        , m_end(endIndent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRect(m_indent, 0, width() - m_indent - m_end, 1),
                   schemeColorsOf(this).outlineVariant);
    }

private:
    int m_indent;
    int m_end;
};

} // namespace

QWidget *listDivider(int indent, int endIndent)
{
    return new Divider(indent, endIndent);
}

// An empty section yields nothing, not even its header. Items are separated by dividers, with none
// before the first or after the last. Example: three items with a title give header, item,
// divider, item, divider, item. For the first section, the header's top padding becomes
// theme().ap(8), rounded.
QList<QWidget *> generateSection(QList<QWidget *> items, bool isFirst,
                                 const std::optional<QString> &title)
{
    QList<QWidget *> out;
    if (items.isEmpty())
        return out;
    if (title) {
        QMargins padding = listHeaderPadding();
        if (isFirst)
            padding.setTop(int(std::round(theme().ap(8))));
        out.push_back(new ListHeader(*title, {}, padding));
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.push_back(listDivider());
        out.push_back(items[i]);
    }
    return out;
}

// The body follows the viewport's size, and the closing stretch takes leftover height, so short
// lists stack at the top. The area owns the body once setWidget is called.
QScrollArea *generateListView(QList<QWidget *> items)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    for (QWidget *item : items)
        column->addWidget(item);
    column->addStretch(1);
    area->setWidget(body);
    BaseScrollBehavior::apply(area);
    return area;
}

// ---------------------------------------------------------------------------------------------

CommonSelectedListItem::CommonSelectedListItem(bool selected, QWidget *title,
                                               std::function<void()> onSelect,
                                               std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 4, 16, 4);
    // The check box's new state is ignored, and any change just calls onSelect.
    m_check = new CommonCheckBox(selected, [onSelect](bool) {
        if (onSelect)
            onSelect();
    });
    // The tile has no tap of its own, so presses reach onPressed through the card. The tile is at
    // least one body line plus 32 pixels tall.
    ListTile::Parts parts;
    parts.title = title;
    parts.trailing = m_check;
    parts.padding = QMargins(16, 0, 16, 0);
    parts.minVerticalPadding = 12;
    parts.minHeight = int(std::ceil(theme().bodyMedium().lineHeight)) + 32;
    auto *tile = new ListTile(parts, {});
    tile->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    CommonCardOptions options;
    options.type = CommonCardType::filled;
    options.radius = 18;
    options.selected = selected;
    options.onPressed = std::move(onPressed);
    m_card = new CommonCard(tile, options, this);
    outer->addWidget(m_card);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// ---------------------------------------------------------------------------------------------

CommonInputListItem::CommonInputListItem(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    // The tile and its divider sit in a column that the card wraps. A divider follows every item
    // except decorators and the last of a group.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    ListTile::Parts parts;
    parts.title = m_options.title;
    parts.subtitle = m_options.subtitle;
    parts.trailing = m_options.trailing;
    parts.padding = QMargins(16, 0, 16, 0);
    parts.minVerticalPadding = 14;
    columnLayout->addWidget(new ListTile(parts, {}, column), 1);
    if (!m_options.isDecorator && !m_options.isLast) {
        m_divider = listDivider(14, 14);
        columnLayout->addWidget(m_divider);
    }
    CommonCardOptions card;
    card.type = CommonCardType::filled;
    card.radius = 0;
    card.selected = m_options.selected;
    card.onPressed = m_options.onTap;
    // Example: an item that is both first and last gets 24 at top and bottom. A middle item still
    // gets a shape, with 0 at both. Decorators keep the card's plain radius of 0.
    if (const auto radii = cornerRadii()) {
        const auto [top, bottom] = *radii;
        card.shape = [top, bottom](const QRectF &r) {
            return roundedSuperellipse(r, top, top, bottom, bottom);
        };
    }
    m_card = new CommonCard(column, card, this);
    outer->addWidget(m_card);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Returns no value for decorators. Otherwise it gives the top and bottom radii: 24 at a group's
// first or last edge, and 0 elsewhere.
std::optional<std::pair<int, int>> CommonInputListItem::cornerRadii() const
{
    if (m_options.isDecorator)
        return std::nullopt;
    return std::pair{m_options.isFirst ? 24 : 0, m_options.isLast ? 24 : 0};
}

void CommonInputListItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

CommonInputListItem::Options CommonSelectedInputListItem::convert(Options o)
{
    CommonInputListItem::Options out;
    out.isDecorator = o.isDecorator;
    out.isFirst = o.isFirst;
    out.isLast = o.isLast;
    out.title = o.title;
    out.subtitle = o.subtitle;
    const auto onSelect = o.onSelect;
    // The check box is built here so it can be the trailing widget, and its changes call onSelect
    // whatever the selecting mode.
    auto *check = new CommonCheckBox(o.selected, [onSelect](bool) {
        if (onSelect)
            onSelect();
    });
    out.trailing = check;
    out.selected = o.selected;
    // While selecting, a tap selects; otherwise it edits. A decorator takes no taps.
    if (!o.isDecorator)
        out.onTap = o.selecting ? o.onSelect : o.onEdit;
    return out;
}

CommonSelectedInputListItem::CommonSelectedInputListItem(Options options, QWidget *parent)
    : CommonInputListItem(convert(std::move(options)), parent)
{}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_list.cpp"
