/*
 * Builds the theme settings page and keeps it in step with a ThemeViewModel. ThemeView assembles
 * four sections inside a scroll area: the theme-mode cards, the colour grid, the pure-black switch
 * and the text-scale slider. It rebuilds all of them when the language changes. Model signals
 * refresh only the widgets they affect, while Theme::changed re-runs the recorded styler closures
 * that recolour icons and restyle texts. ThemeColorGrid lays the colour tiles out in square cells
 * whose column count and side the view model derives from the width. A shared m_busy flag stops
 * the reset, delete, add and variant actions from overlapping while one of them is awaiting.
 */
#include "ui/settings/theme_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QVBoxLayout>

#include "common/enum_table.h"
#include "l10n/app_localizations.h"
#include "ui/editor/editor_icon_button.h"
#include "ui/widgets/localized_page.h"
#include "ui/settings/theme_palette_dialog.h"
#include "ui/widgets/activate_box.h"
#include "ui/widgets/card.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/disabled_mask.h"
#include "ui/widgets/effect.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/input.h"
#include "ui/widgets/list.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/pop_scope.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scroll.h"
#include "ui/widgets/theme.h"
#include "viewmodel/settings/theme_view_model.h"

namespace ovra::ui {
namespace {

// The gap in pixels between tiles, across and down; both the grid's height and the tile positions
// use it.
constexpr int kThemeGridGap = 16;
// The slider works in integers, so scales are multiplied by this; a scale of 1.25 sits at position
// 1250.
constexpr int kThemeSliderSteps = 1000;

// A titled section: the header (icon, label, actions) over the content, 16 apart.
QWidget *themeItemCard(const QString &label, MaterialIcon icon, QWidget *content,
                       QList<QWidget *> actions, InfoHeader **header = nullptr)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *head = new InfoHeader(
        Info{label, material_icons::icon(icon, theme().colors().onSurfaceVariant, 24)}, actions);
    // Callers that need the header later receive it through this out-parameter.
    if (header)
        *header = head;
    column->addWidget(head);
    column->addWidget(content);
    return box;
}

// One theme-mode card: the icon and the label, 8 apart.
CommonCard *themeModeCard(MaterialIcon icon, const QString &label, bool selected,
                          std::function<void()> onPressed, QLabel **glyphOut, QLabel **textOut)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    auto *glyph = new QLabel;
    auto *text = new QLabel(label);
    text->setTextFormat(Qt::PlainText);
    row->addWidget(glyph);
    row->addWidget(text);
    CommonCard::Options options;
    options.type = CommonCardType::plain;
    options.selected = selected;
    options.onPressed = std::move(onPressed);
    auto *card = new CommonCard(content, options);
    card->setAccessibleName(label);
    *glyphOut = glyph;
    *textOut = text;
    return card;
}

// A 24-pixel icon drawn in a colour of the scheme now in use.
void setThemeIcon(QLabel *label, MaterialIcon icon, QColor SchemeColors::*role)
{
    // role picks the scheme colour, read from the theme at call time, so re-running this after a
    // theme change recolours the icon.
    label->setPixmap(material_icons::icon(icon, theme().colors().*role, 24).pixmap(24, 24));
}

// The sub-page and add-page margins leave a 6-pixel gap on either side of the thumb; the disabled
// parts use onSurface at alpha 97 and 31, written as 8-digit ARGB names.
QString themeSliderStyle(const SchemeColors &c)
{
    // A 16-high track split at the thumb, the thumb a 4 x 44 handle.
    return QStringLiteral(
               "QSlider { min-height: 44px; }"
               "QSlider::groove:horizontal { height: 16px; border-radius: 8px; background: %1; }"
               "QSlider::sub-page:horizontal { height: 16px; border-radius: 8px; background: %2; "
               "margin-right: 6px; }"
               "QSlider::add-page:horizontal { height: 16px; border-radius: 8px; background: %1; "
               "margin-left: 6px; }"
               "QSlider::handle:horizontal { width: 4px; margin: -14px 0; border-radius: 2px; "
               "background: %2; }"
               "QSlider::sub-page:horizontal:disabled { background: %3; }"
               "QSlider::add-page:horizontal:disabled { background: %4; }"
               "QSlider::handle:horizontal:disabled { background: %3; }")
        .arg(c.secondaryContainer.name(), c.primary.name(),
             withAlpha(c.onSurface, 97).name(QColor::HexArgb),
             withAlpha(c.onSurface, 31).name(QColor::HexArgb));
}

} // namespace

// ---- ThemeColorGrid ----

ThemeColorGrid::ThemeColorGrid(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width makes the layout ask heightForWidth, so the grid grows taller as tiles wrap
    // at narrow widths.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ThemeColorGrid::setTiles(QList<QWidget *> tiles)
{
    // Old tiles are hidden at once but deleted later, so a tile whose own handler led to this
    // refresh is not destroyed while that handler runs.
    for (QWidget *tile : std::as_const(m_tiles)) {
        tile->hide();
        tile->deleteLater();
    }
    m_tiles = std::move(tiles);
    for (QWidget *tile : std::as_const(m_tiles)) {
        tile->setParent(this);
        tile->show();
    }
    // Makes the layout ask heightForWidth again for the new tile count.
    updateGeometry();
    place();
}

int ThemeColorGrid::heightForWidth(int width) const
{
    if (m_tiles.isEmpty() || width <= 0)
        return 0;
    const int columns = ThemeViewModel::gridColumns(width);
    const double side = ThemeViewModel::tileSide(width);
    // Rounds the division up; for example, 7 tiles in 3 columns take 3 lines.
    const int lines = int((m_tiles.size() + columns - 1) / columns);
    // Adds the lines and the gaps between them, rounded up; for example, 3 lines of side 100 give
    // 3*100 + 2*16 = 332.
    return int(std::ceil(lines * side + (lines - 1) * kThemeGridGap));
}

QSize ThemeColorGrid::sizeHint() const
{
    // A preferred width of 400, with the height that width needs.
    return {400, heightForWidth(400)};
}

void ThemeColorGrid::resizeEvent(QResizeEvent *)
{
    place();
}

void ThemeColorGrid::place()
{
    const int width = this->width();
    // Before the first resize the width is 0 and nothing is placed; resizeEvent places the tiles
    // once the grid has a size.
    if (width <= 0)
        return;
    const int columns = ThemeViewModel::gridColumns(width);
    const double side = ThemeViewModel::tileSide(width);
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int column = i % columns;
        const int line = i / columns;
        // Tile i goes to column i % columns and line i / columns, each step being the side plus
        // the gap.
        const QRectF box(column * (side + kThemeGridGap), line * (side + kThemeGridGap), side,
                         side);
        // The aligned rect is clipped to a floored side, so a fractional side never widens a tile;
        // for example, side 100.6 at x 116.6 gives a rect at 116 with width 100.
        m_tiles[i]->setGeometry(box.toAlignedRect().intersected(
            QRect(int(box.x()), int(box.y()), int(std::floor(side)), int(std::floor(side)))));
    }
}

// ---- ThemeView ----

ThemeView::ThemeView(const ViewModelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_model(new ThemeViewModel(context, this))
{
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CommonScrollBar::install(m_scroll);
    m_scaffold = new BaseScaffold(appLocalizations.theme(), m_scroll);
    auto *scope =
        CommonPopScope::withAnswer([this] { return m_model->handleBack(); }, m_scaffold, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scope);
    buildContent();

    connect(m_model, &ThemeViewModel::themeModeChanged, this, &ThemeView::refreshModes);
    connect(m_model, &ThemeViewModel::colorsChanged, this, &ThemeView::refreshColors);
    // Marking a colour changes the grid as well, so both signals rebuild the tiles.
    connect(m_model, &ThemeViewModel::markChanged, this, &ThemeView::refreshColors);
    connect(m_model, &ThemeViewModel::textScaleChanged, this, &ThemeView::refreshTextScale);
    // The page is where the theme changes: its own texts and icons follow at once.
    connect(&theme(), &Theme::changed, this, &ThemeView::applyStyle);
    // A language change rebuilds all the content, so every localised text is created again.
    followLanguageChanges(this, [this] {
        m_scaffold->setTitle(appLocalizations.theme());
        buildContent();
    });
}

void ThemeView::buildContent()
{
    // The old styler closures and mode cards point at widgets about to be replaced, so they are
    // dropped before new ones are recorded.
    m_stylers.clear();
    m_modeCards.clear();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildModeRow());
    column->addSpacing(16);
    column->addWidget(buildColorRow());
    column->addSpacing(16);
    column->addWidget(buildPureBlackRow());
    column->addSpacing(16);
    column->addWidget(buildTextScaleRow());
    column->addSpacing(32);
    column->addStretch(1);
    // The scroll position is kept across the rebuild, so a language change does not jump back to
    // the top.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // Replaces (and deletes) the rows built before.
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

void ThemeView::styled(std::function<void()> apply)
{
    // The style is applied at once and kept, so applyStyle can apply it again on each theme
    // change.
    apply();
    m_stylers.push_back(std::move(apply));
}

void ThemeView::applyStyle()
{
    for (const auto &apply : m_stylers)
        apply();
}

QWidget *ThemeView::buildModeRow()
{
    const auto &l = appLocalizations;
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(16);
    const std::tuple<ThemeMode, MaterialIcon, QString> modes[] = {
        {ThemeMode::system, MaterialIcon::brightnessAuto, l.auto_()},
        {ThemeMode::light, MaterialIcon::lightMode, l.light()},
        {ThemeMode::dark, MaterialIcon::darkMode, l.dark()},
    };
    for (const auto &[mode, icon, label] : modes) {
        QLabel *glyph = nullptr;
        QLabel *text = nullptr;
        // Each card's selection comes from the current mode; pressing a card only sets the mode,
        // and refreshModes updates the selection when the model signals.
        auto *card = themeModeCard(
            icon, label, m_model->themeMode() == mode,
            [this, mode = mode] { m_model->setThemeMode(mode); }, &glyph, &text);
        styled([glyph, text, icon = icon] {
            setThemeIcon(glyph, icon, &SchemeColors::onSurface);
            theme().bodyMedium().applyTo(text);
        });
        card->setFixedHeight(56);
        // m_modeCards follows the order of modes[], which refreshModes relies on to pair cards
        // with modes by index.
        m_modeCards << card;
        row->addWidget(card);
    }
    row->addStretch(1);
    // The strip scrolls sideways when the three cards do not fit.
    auto *scroll = new QScrollArea;
    scroll->setWidget(strip);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBar(new CommonScrollBar(Qt::Horizontal, scroll));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setFixedHeight(56);
    return themeItemCard(l.themeMode(), MaterialIcon::brightness6, scroll, {});
}

QWidget *ThemeView::buildColorRow()
{
    const auto &l = appLocalizations;
    m_variant = new FilledButton(QString(), FilledButton::Style::filled);
    connect(m_variant, &QAbstractButton::clicked, this, [this] { chooseVariant(); });
    m_cancel = new FilledButton(l.cancel(), FilledButton::Style::filled);
    connect(m_cancel, &QAbstractButton::clicked, this,
            [this] { m_model->setMarkedColor(std::nullopt); });
    m_reset = new EditorIconButton(MaterialIcon::replay, 20, 4, true);
    m_reset->setAccessibleName(l.reset());
    m_reset->setToolTip(l.reset());
    connect(m_reset, &QAbstractButton::clicked, this, [this] {
        // m_busy blocks another reset, add, delete or variant choice until this one finishes.
        if (m_busy)
            return;
        m_busy = true;
        // The coroutine gets a guarded pointer, so if the page is destroyed while resetColors is
        // pending, the flag is not written.
        QPointer<ThemeView> self(this);
        [](QPointer<ThemeView> page) -> QCoro::Task<> {
            co_await page->m_model->resetColors();
            if (page)
                page->m_busy = false;
        }(self);
    });
    auto *gridBox = new QWidget;
    auto *gridLayout = new QVBoxLayout(gridBox);
    gridLayout->setContentsMargins(16, 0, 16, 0);
    m_grid = new ThemeColorGrid;
    gridLayout->addWidget(m_grid);
    QWidget *card = themeItemCard(l.themeColor(), MaterialIcon::palette, gridBox,
                                  genActions({m_variant, m_cancel, m_reset}, 8));
    // Fills the grid once here; later model changes refill it through refreshColors.
    refreshColors();
    return card;
}

QWidget *ThemeView::buildPureBlackRow()
{
    ListItemOptions options;
    auto *icon = new QLabel;
    options.leading = icon;
    auto *title = new QLabel(appLocalizations.pureBlackMode());
    title->setTextFormat(Qt::PlainText);
    styled([icon, title] {
        setThemeIcon(icon, MaterialIcon::contrast, &SchemeColors::onSurfaceVariant);
        theme().titleSmall().withColor(&SchemeColors::onSurfaceVariant).applyTo(title);
    });
    options.title = title;
    options.padding = QMargins(16, 0, 8, 0);
    // make reads the model each time it runs, so rebuilding the action on pureBlackChanged shows
    // the new state.
    auto make = [this] {
        return SwitchAction{m_model->pureBlack(), [this](bool on) { m_model->setPureBlack(on); }};
    };
    m_pureBlack = new ListItem(options, make());
    connect(m_model, &ThemeViewModel::pureBlackChanged, m_pureBlack,
            [this, make] { m_pureBlack->setAction(make()); });
    return m_pureBlack;
}

QWidget *ThemeView::buildTextScaleRow()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    ListItemOptions options;
    auto *icon = new QLabel;
    options.leading = icon;
    auto *title = new QLabel(appLocalizations.textScale());
    title->setTextFormat(Qt::PlainText);
    styled([icon, title] {
        setThemeIcon(icon, MaterialIcon::textFields, &SchemeColors::onSurfaceVariant);
        theme().titleSmall().withColor(&SchemeColors::onSurfaceVariant).applyTo(title);
    });
    options.title = title;
    options.padding = QMargins(16, 0, 8, 0);
    m_textScaleRow = new ListItem(
        options, SwitchAction{m_model->textScale().enable,
                              [this](bool on) { m_model->setTextScaleEnabled(on); }});
    column->addWidget(m_textScaleRow);
    column->addSpacing(8);

    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(32);
    m_slider = new QSlider(Qt::Horizontal);
    // The range is the model's minimum and maximum scale times kThemeSliderSteps, truncated to
    // int.
    m_slider->setRange(int(ThemeViewModel::kMinTextScale * kThemeSliderSteps),
                       int(ThemeViewModel::kMaxTextScale * kThemeSliderSteps));
    m_slider->setAccessibleName(appLocalizations.textScale());

    m_slider->setTracking(true);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // Every move while dragging is written, so the text follows the thumb.
        if (m_model->textScale().enable)
            m_model->setTextScale(double(value) / kThemeSliderSteps);
    });
    m_scaleLabel = new QLabel;
    m_scaleLabel->setTextFormat(Qt::PlainText);
    styled([slider = m_slider, label = m_scaleLabel] {
        slider->setStyleSheet(themeSliderStyle(theme().colors()));
        theme().titleMedium().applyTo(label);
    });
    m_scaleLabel->setContentsMargins(0, 0, 4, 0);
    row->addWidget(m_slider, 1);
    row->addWidget(m_scaleLabel);
    column->addWidget(line);
    // Sets the slider, the label and the switch from the model before the section is shown.
    refreshTextScale();
    return box;
}

void ThemeView::refreshModes()
{
    // Uses the same order as buildModeRow, so index i of m_modeCards belongs to modes[i].
    const ThemeMode modes[] = {ThemeMode::system, ThemeMode::light, ThemeMode::dark};
    for (int i = 0; i < m_modeCards.size(); ++i)
        m_modeCards[i]->setSelected(m_model->themeMode() == modes[i]);
}

void ThemeView::refreshColors()
{
    const bool deleting = m_model->isDeleteMode();
    m_variant->setText(appLocalizations.byName(ThemeViewModel::variantKey(m_model->schemeVariant())));
    m_variant->setAccessibleName(m_variant->text());
    m_variant->updateGeometry();
    m_variant->setVisible(!deleting);
    m_cancel->setVisible(deleting);
    // Reset appears only outside delete mode, and only while the colours differ from the defaults.
    m_reset->setVisible(!deleting && !m_model->colorDefaultsHold());

    // The first entry is empty and stands for the automatic tile; the model's primary colours
    // follow it.
    QList<std::optional<Argb>> colors{std::nullopt};
    for (Argb color : m_model->primaryColors())
        colors << color;
    const std::optional<Argb> marked = m_model->markedColor();
    QList<QWidget *> tiles;
    m_colorTiles.clear();
    m_deleteButtons.clear();
    for (const std::optional<Argb> &color : colors) {
        // A tile is selected when its colour equals the model's primary colour; the empty entry
        // matches when no primary colour is set.
        auto *tile = new ColorSchemeBox(color, m_model->primaryColor() == color,
                                        [this, color] { m_model->selectColor(color); });
        // Custom colours are named by 8 lowercase hex digits; for example, 0xFF336699 reads
        // "#ff336699".
        tile->setAccessibleName(color ? QStringLiteral("#%1").arg(*color, 8, 16, QLatin1Char('0'))
                                      : appLocalizations.auto_());
        m_colorTiles << tile;
        // A long press marks the colour; on the system tile it clears the mark.
        auto *detector = new EffectGestureDetector(tile, [this, color] {
            m_model->setMarkedColor(color);
        });
        // Only the marked custom colour gets a delete button stacked over it in the same grid
        // cell; the automatic tile never does, because color must hold a value.
        if (color && marked == color) {
            auto *stack = new QWidget;
            auto *layout = new QGridLayout(stack);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(detector, 0, 0);
            auto *remove = new EditorIconButton(MaterialIcon::delete_, 30, 12, true);
            remove->setAccessibleName(material_icons::name(MaterialIcon::delete_));
            connect(remove, &QAbstractButton::clicked, this, [this] {
                if (m_busy)
                    return;
                m_busy = true;
                // this converts to the QPointer parameter, so the flag is reset only if the page
                // still exists.
                [](QPointer<ThemeView> page) -> QCoro::Task<> {
                    co_await page->m_model->deleteMarkedColor();
                    if (page)
                        page->m_busy = false;
                }(this);
            });
            layout->addWidget(remove, 0, 0, Qt::AlignCenter);
            m_deleteButtons << remove;
            tiles << stack;
        } else {
            tiles << detector;
        }
    }
    // In delete mode the add tile is left out and m_addTile stays null.
    m_addTile = nullptr;
    if (!deleting) {
        auto *add = new EditorIconButton(MaterialIcon::add, 32, 4, true);
        add->setAccessibleName(appLocalizations.add());
        connect(add, &QAbstractButton::clicked, this, [this] { addColor(); });
        m_addTile = add;
        tiles << add;
    }
    // setTiles deletes the previous tiles, so m_colorTiles and m_deleteButtons, cleared above,
    // refer only to this build.
    m_grid->setTiles(tiles);
}

void ThemeView::refreshTextScale()
{
    const TextScale &scale = m_model->textScale();
    {
        // Blocking signals keeps this programmatic move from writing the scale back to the model.
        const QSignalBlocker block(m_slider);
        // Rounding to the nearest step turns a scale such as 1.2 into 1200 rather than 1199 from
        // floating-point error.
        m_slider->setValue(int(std::lround(scale.scale * kThemeSliderSteps)));
    }
    m_slider->setEnabled(scale.enable);
    m_scaleLabel->setText(ThemeViewModel::scaleLabel(scale.scale));
    // The switch action is rebuilt so its state matches the model's enable flag.
    m_textScaleRow->setAction(
        SwitchAction{scale.enable, [this](bool on) { m_model->setTextScaleEnabled(on); }});
}

QCoro::Task<void> ThemeView::addColor()
{
    // Does nothing while another action is still pending.
    if (m_busy)
        co_return;
    m_busy = true;
    QPointer<ThemeView> self(this);
    // The page may be destroyed while the dialog is open; self tells whether it survived.
    const RouteResult result = co_await showCommonDialogAsync(this, new ThemePaletteDialog);
    if (!self)
        co_return;
    m_busy = false;
    // The dialog returns the colour's rgba as a uint, which is read back here as an Argb.
    if (result.hasValue())
        m_model->addColor(Argb(result.value().toUInt()));
}

QCoro::Task<void> ThemeView::chooseVariant()
{
    if (m_busy)
        co_return;
    m_busy = true;
    QVariantList options;
    // Every SchemeVariant is offered as its integer value and labelled with the localised name of
    // its variant key.
    for (SchemeVariant variant : enumValues<SchemeVariant>())
        options << QVariant(int(variant));
    QPointer<ThemeView> self(this);
    const DialogResult<QVariant> chosen = co_await showOptionsDialog(
        this, appLocalizations.colorSchemes(), options, QVariant(int(m_model->schemeVariant())),
        [](const QVariant &value) {
            return appLocalizations.byName(ThemeViewModel::variantKey(SchemeVariant(value.toInt())));
        });
    if (!self)
        co_return;
    m_busy = false;
    // A dismissed dialog leaves the variant unchanged.
    if (chosen.hasValue())
        m_model->setSchemeVariant(SchemeVariant(chosen.value().toInt()));
}

} // namespace ovra::ui
