// ovra-gallery: every shared view component in one scrolling page, in the theme chosen at the
// top. Usage:
//   ovra-gallery [--theme light|dark|pureBlack] [--page components|kit] [--screenshot file.png]
// With --screenshot the whole page is written to the file once the enter animations have run,
// and the program quits.

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include "kit_sections.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/activate_box.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/app_icon.h"
#include "ui/widgets/animated_cross_slide.h"
#include "ui/widgets/card.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/disabled_mask.h"
#include "ui/widgets/effect.h"
#include "ui/widgets/fade_box.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/input.h"
#include "ui/widgets/list.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/null_status.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/setting.h"
#include "ui/widgets/subscription_info_view.h"
#include "ui/widgets/text.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

// --page kit: the second page (tab bar, grids, charts, editors, the screen kit).
bool showKitPage = false;

// The enumerators double as QButtonGroup ids through int(which) and GalleryTheme(id), so their
// values 0, 1 and 2 must stay in step with those casts.
enum class GalleryTheme
{
    light,
    dark,
    pureBlack
};

// Pure black is dark mode with the pureBlack flag set. The theme is global, and widgets built
// earlier keep their styles, which is why every theme change is followed by a rebuild.
void applyTheme(GalleryTheme which)
{
    ThemeSettings settings;
    settings.mode = which == GalleryTheme::light ? ThemeMode::light : ThemeMode::dark;
    settings.pureBlack = which == GalleryTheme::pureBlack;
    theme().apply(settings);
}

QLabel *caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    theme().labelMedium().withColor(theme().colors().onSurfaceVariant).applyTo(label);
    return label;
}

// A titled block of the page.
class Section : public QWidget
{
public:
    // Like KitSection, but the wrap width is fixed at four columns and the spacings are tighter.
    explicit Section(const QString &title)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 8, 16, 8);
        column->setSpacing(8);
        auto *label = new QLabel(title);
        label->setTextFormat(Qt::PlainText);
        theme().titleMedium().withColor(theme().colors().primary).applyTo(label);
        column->addWidget(label);
        m_body = new QGridLayout;
        m_body->setHorizontalSpacing(16);
        m_body->setVerticalSpacing(8);
        column->addLayout(m_body);
    }

    // One labelled specimen; `span` columns wide in a grid of four.
    void add(const QString &name, QWidget *specimen, int span = 1)
    {
        auto *cell = new QWidget;
        auto *v = new QVBoxLayout(cell);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(4);
        v->addWidget(caption(name));
        v->addWidget(specimen);
        // For example, in the cards section the four cards fill row 0, leaving m_column at 4.
        // InfoHeader then fails 4 + 1 > 4 and starts row 1. The span-4 ColorSchemeBox row fails 3
        // + 4 > 4 and takes row 2 whole, and the NullStatus row takes row 3.
        if (m_column + span > 4) {
            m_column = 0;
            ++m_row;
        }
        // Top-left alignment keeps each cell at its natural size rather than stretching it across
        // the grid cell.
        m_body->addWidget(cell, m_row, m_column, 1, span, Qt::AlignTop | Qt::AlignLeft);
        m_column += span;
    }

private:
    QGridLayout *m_body;
    int m_row = 0;
    int m_column = 0;
};

QWidget *fixed(QWidget *w, QSize size)
{
    w->setFixedSize(size);
    return w;
}

// Paints the glyph into a transparent 48×48 pixmap. The colour is onSurfaceVariant as it stands at
// the call, so icons made before a theme change keep the old colour.
QIcon drawnIcon(Glyph glyph)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintGlyph(p, glyph, QRectF(0, 0, 48, 48), theme().colors().onSurfaceVariant);
    return QIcon(pixmap);
}

// `context` is the widget that the "Open an input dialog" button shows its dialog over; the
// gallery passes its scroll area.
QWidget *buildPage(QWidget *context)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(8);
    // Dark themes are told apart by comparing the scheme's surface with the value the code labels
    // pure black. That choice feeds the section title.
    const QString name = theme().isDark()
                             ? (theme().scheme().surface == 0xFF000000u ? "pure black" : "dark")
                             : "light";

    // Loading indicator, animated boxes and effects.
    auto *anim = new Section(QStringLiteral("Loading and animated boxes (%1)").arg(name));
    anim->add(QStringLiteral("CommonCircleLoading 32"), fixed(new CommonCircleLoading, {32, 32}));
    anim->add(QStringLiteral("CommonCircleLoading 64"), fixed(new CommonCircleLoading, {64, 64}));
    // The lambda is called on the spot and builds a row with one expand icon in each of its two
    // states.
    anim->add(QStringLiteral("CommonExpandIcon"), [] {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(fixed(new CommonExpandIcon(false), {24, 24}));
        auto *toggled = new CommonExpandIcon(true);
        h->addWidget(fixed(toggled, {24, 24}));
        h->addStretch();
        return row;
    }());
    // The enter animation runs when the page appears, which is why a screenshot waits 1200 ms.
    anim->add(QStringLiteral("FadeScaleEnterBox"),
              new FadeScaleEnterBox(new SettingTextCard(QStringLiteral("Entered"), true, [] {})));
    {
        auto *cross = new AnimatedCrossSlide(
            new QLabel(QStringLiteral("First list: Rule / Global / Direct")),
            new QLabel(QStringLiteral("Second list: a submenu")), CrossSlideState::showFirst);
        auto *button = new QPushButton(QStringLiteral("Slide"));
        // Each click flips the slide between its two states.
        QObject::connect(button, &QPushButton::clicked, cross, [cross] {
            cross->setCrossSlideState(cross->crossSlideState() == CrossSlideState::showFirst
                                          ? CrossSlideState::showSecond
                                          : CrossSlideState::showFirst);
        });
        auto *box = new QWidget;
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(cross);
        v->addWidget(button, 0, Qt::AlignLeft);
        anim->add(QStringLiteral("AnimatedCrossSlide"), box, 2);
    }
    {
        auto *fadeThrough = new FadeThroughBox(new QLabel(QStringLiteral("Connecting")));
        auto *fadeScale = new FadeScaleBox(new IconView(Glyph::check, 24));
        auto *rotate = new FadeRotationScaleBox(new IconView(Glyph::add, 24));
        auto *button = new QPushButton(QStringLiteral("Switch the boxes"));
        auto state = std::make_shared<int>(0);
        // The counter's parity picks the content: odd clicks give "Connected" and the close glyph,
        // even clicks give the starting content. Each click hands every box a newly made child.
        QObject::connect(button, &QPushButton::clicked, button, [=] {
            ++*state;
            fadeThrough->setChild(new QLabel(*state % 2 ? QStringLiteral("Connected")
                                                        : QStringLiteral("Connecting")));
            fadeScale->setChild(new IconView(*state % 2 ? Glyph::close : Glyph::check, 24));
            rotate->setChild(new IconView(*state % 2 ? Glyph::close : Glyph::add, 24));
        });
        anim->add(QStringLiteral("FadeThroughBox"), fixed(fadeThrough, {160, 28}));
        anim->add(QStringLiteral("FadeScaleBox"), fixed(fadeScale, {40, 28}));
        anim->add(QStringLiteral("FadeRotationScaleBox"), fixed(rotate, {40, 28}));
        // A one-space caption gives the button's cell a caption line like its neighbours, so the
        // button lines up with the boxes.
        anim->add(QStringLiteral(" "), button);
    }
    anim->add(QStringLiteral("EffectGestureDetector (hold)"),
              fixed(new EffectGestureDetector(
                        new SettingTextCard(QStringLiteral("Hold me"), false, [] {})),
                    {160, 48}));
    column->addWidget(anim);

    // Cards.
    auto *cards = new Section(QStringLiteral("Cards, colour-scheme boxes, empty states"));
    // One Info value is shared by the plain cards and the header.
    const Info info{QStringLiteral("Network speed"), drawnIcon(Glyph::chevronRight)};
    // Designated initialisers must follow the declaration order of the options struct's members.
    // For example, .type comes before .selected, which comes before .onPressed and .info, as these
    // calls show.
    cards->add(QStringLiteral("CommonCard plain + Info"),
               fixed(new CommonCard(new QLabel(QStringLiteral("  12.5 KB/s")),
                                    {.onPressed = [] {}, .info = info}),
                     {200, 110}));
    cards->add(QStringLiteral("plain selected"),
               fixed(new CommonCard(new QLabel(QStringLiteral("  Selected")),
                                    {.selected = true, .onPressed = [] {}, .info = info}),
                     {200, 110}));
    cards->add(QStringLiteral("filled"),
               fixed(new CommonCard(new QLabel(QStringLiteral("  Filled")),
                                    {.type = CommonCardType::filled, .onPressed = [] {}}),
                     {200, 60}));
    cards->add(QStringLiteral("filled selected"),
               fixed(new CommonCard(
                         new QLabel(QStringLiteral("  Filled, selected")),
                         {.type = CommonCardType::filled, .selected = true, .onPressed = [] {}}),
                     {200, 60}));
    cards->add(QStringLiteral("InfoHeader with action"),
               fixed(new InfoHeader(info, {new IconView(Glyph::add, 20)}), {260, 48}));
    cards->add(
        QStringLiteral("SettingInfoCard"),
        new SettingInfoCard(Info{QStringLiteral("Loose"), drawnIcon(Glyph::target)}, true, [] {}));
    cards->add(QStringLiteral("SettingTextCard"),
               new SettingTextCard(QStringLiteral("Sort by delay"), false, [] {}));
    {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        // The second argument is true for the box with no seed and for one of the four seeds.
        h->addWidget(fixed(new ColorSchemeBox(std::nullopt, true, [] {}), {88, 88}));
        for (const Argb seed : {0xFF6750A4u, 0xFF1E88E5u, 0xFF43A047u, 0xFFE53935u})
            h->addWidget(fixed(new ColorSchemeBox(seed, seed == 0xFF1E88E5u, [] {}), {88, 88}));
        h->addStretch();
        cards->add(QStringLiteral("ColorSchemeBox (system, four seeds)"), row, 4);
    }
    {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(fixed(new NullStatus(QStringLiteral("No proxies"), proxyEmptyIllustration()),
                           {240, 280}));
        h->addWidget(
            fixed(new NullStatus(QStringLiteral("No data"), dataEmptyIllustration()), {240, 280}));
        h->addWidget(fixed(new NullStatus(QStringLiteral("No scripts"), scriptEmptyIllustration()),
                           {240, 280}));
        h->addWidget(
            fixed(new NullStatus(QStringLiteral("No rules"), ruleEmptyIllustration()), {240, 280}));
        cards->add(QStringLiteral("NullStatus with the four illustrations"), row, 4);
    }
    column->addWidget(cards);

    // List rows.
    auto *rows = new Section(QStringLiteral("List rows and delegates"));
    {
        auto *list = new QWidget;
        list->setMinimumWidth(420);
        auto *v = new QVBoxLayout(list);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        // The group starts on "rule". The radio rows below change it through activate, and
        // valueChanged goes to a lambda that does nothing.
        auto *group = new RadioGroup(QVariant(QStringLiteral("rule")), {}, list);
        QObject::connect(group, &RadioGroup::valueChanged, list, [] {});
        QList<QWidget *> items;
        auto switchValue = std::make_shared<bool>(true);
        ListItem *switchRow = nullptr;
        switchRow = new ListItem({.leading = new IconView(Glyph::add, 24),
                                  .title = listTitle(QStringLiteral("Allow LAN")),
                                  .subtitle = listSubtitle(QStringLiteral("Switch row")),
                                  .padding = QMargins(16, 0, 8, 0)},
                                 SwitchAction{*switchValue, [](bool) {}});
        items << switchRow;
        items << new ListItem({.title = listTitle(QStringLiteral("Mixed port")),
                               .subtitle = listSubtitle(QStringLiteral("Input row: 7890"))},
                              InputAction{QStringLiteral("Mixed port"), QStringLiteral("7890"),
                                            std::nullopt, [](const DialogResult<QString> &) {},
                                            [](const QString &t) -> std::optional<QString> {
                                                bool ok = false;
                                                const int v = t.toInt(&ok);
                                                if (ok && v > 0 && v < 65536)
                                                    return std::nullopt;
                                                return QStringLiteral("Enter a port number");
                                            },
                                            QStringLiteral("7890")});
        items << new ListItem({.title = listTitle(QStringLiteral("Log level")),
                               .subtitle = listSubtitle(QStringLiteral("Option row: info"))},
                              OptionsAction{{QStringLiteral("debug"), QStringLiteral("info"),
                                               QStringLiteral("warning"), QStringLiteral("error"),
                                               QStringLiteral("silent")},
                                              QStringLiteral("Log level"),
                                              QStringLiteral("info"),
                                              [](const QVariant &v) { return v.toString(); },
                                              [](const DialogResult<QVariant> &) {}});
        items << new ListItem({.title = listTitle(QStringLiteral("Open a page")),
                               .subtitle = listSubtitle(QStringLiteral("Open row"))},
                              OpenAction{[] {
                                               auto *p = new QLabel(QStringLiteral(
                                                   "A page. Press Escape to go back."));
                                               p->setAlignment(Qt::AlignCenter);
                                               p->setAutoFillBackground(true);
                                               return p;
                                           },
                                           std::nullopt,
                                           false,
                                           {}});
        // Each radio row keeps its own copy of `mode`, so a tap activates that row's value on the
        // shared group.
        for (const QString &mode :
             {QStringLiteral("rule"), QStringLiteral("global"), QStringLiteral("direct")})
            items << new ListItem(
                {.title = listTitle(mode),
                 .padding = QMargins(12, 0, 16, 0),
                 .horizontalTitleGap = 8},
                RadioAction{mode, [group, mode] { group->activate(mode); }, group});
        items << new ListItem({.title = listTitle(QStringLiteral("Plain row without a tap"))});
        // The widgets generateSection returns are added in order, directly into the list column.
        for (QWidget *w : generateSection(items, true, QStringLiteral("Section header")))
            v->addWidget(w);
        rows->add(QStringLiteral("ListItem, ListHeader, generateSection"), list, 2);
    }
    {
        auto *list = new QWidget;
        list->setMinimumWidth(360);
        auto *v = new QVBoxLayout(list);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->addWidget(new CommonSelectedListItem(
            true, listTitle(QStringLiteral("Selected item")), [] {}, [] {}));
        v->addWidget(new CommonSelectedListItem(
            false, listTitle(QStringLiteral("Other item")), [] {}, [] {}));
        auto *group = new QWidget;
        auto *g = new QVBoxLayout(group);
        g->setContentsMargins(16, 8, 16, 8);
        g->setSpacing(0);
        const QStringList rules{QStringLiteral("DOMAIN-SUFFIX,example.com,DIRECT"),
                                QStringLiteral("GEOIP,CN,DIRECT"), QStringLiteral("MATCH,Proxy")};
        // Row 1, the GEOIP rule, is the selected one. isFirst and isLast flag rows 0 and 2, the
        // two ends of the group.
        for (int i = 0; i < rules.size(); ++i)
            g->addWidget(new CommonSelectedInputListItem(
                {.selected = i == 1,
                 .selecting = true,
                 .title = listTitle(rules[i]),
                 .subtitle = listSubtitle(QStringLiteral("CommonSelectedInputListItem")),
                 .onSelect = [] {},
                 .onEdit = [] {},
                 .isFirst = i == 0,
                 .isLast = i == rules.size() - 1}));
        v->addWidget(group);
        rows->add(QStringLiteral("Selectable rows"), list, 2);
    }
    column->addWidget(rows);

    // Dialogs, shown in place and openable.
    auto *dialogs = new Section(QStringLiteral("Input and option dialogs"));
    dialogs->add(QStringLiteral("InputDialog"),
                 new InputDialog({.title = QStringLiteral("Test URL"),
                                  .value = QStringLiteral("https://www.gstatic.com/generate_204"),
                                  .labelText = QStringLiteral("URL"),
                                  .resetValue = QStringLiteral("https://example.test")}));
    {
        // The validator returns the error for every input, so validate() shows the message
        // whatever the value is.
        auto *invalid = new InputDialog({.title = QStringLiteral("Mixed port"),
                                         .value = QStringLiteral("70000"),
                                         .suffixText = QStringLiteral("port"),
                                         .validator = [](const QString &) {
                                             return std::optional<QString>(
                                                 QStringLiteral("Enter a port number"));
                                         }});
        invalid->field()->validate();
        dialogs->add(QStringLiteral("InputDialog with an error"), invalid);
    }
    {
        auto *add = new AddDialog(QStringLiteral("Add"), Field{QStringLiteral("Key"), {}, {}},
                                  Field{QStringLiteral("Value"), QStringLiteral("1.1.1.1"), {}});
        // Submitting here runs the dialog's checks on the empty key before the page is first
        // shown.
        add->submit(); // shows "Key cannot be empty"
        dialogs->add(QStringLiteral("AddDialog (key and value)"), add);
    }
    dialogs->add(QStringLiteral("OptionsDialog"),
                 new OptionsDialog(
                     QStringLiteral("Mode"),
                     {QStringLiteral("Rule"), QStringLiteral("Global"), QStringLiteral("Direct")},
                     QStringLiteral("Global"), [](const QVariant &v) { return v.toString(); }));
    {
        auto *open = new QPushButton(QStringLiteral("Open an input dialog"));
        // The button only holds the context pointer; each click builds a new dialog and shows it
        // over that widget.
        QObject::connect(open, &QPushButton::clicked, open, [context] {
            showCommonDialog(context,
                             new InputDialog({.title = QStringLiteral("Name"),
                                              .value = QStringLiteral("My script"),
                                              .hintText = QStringLiteral("Enter a name")}));
        });
        dialogs->add(QStringLiteral("Opened over the window"), open);
    }
    column->addWidget(dialogs);

    // Small blocks.
    auto *small = new Section(QStringLiteral("Small view blocks"));
    small->add(QStringLiteral("CommonTargetIcon (default, data URI)"), [] {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new CommonTargetIcon(QString(), 32));
        // Encodes a 16×16 solid PNG in memory and puts it into a base64 data URI. This sits beside
        // the empty-source icon to its left, so both cases are visible.
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(QColor(0xE5, 0x39, 0x35));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        h->addWidget(new CommonTargetIcon(
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()), 32));
        h->addWidget(new SelectIcon);
        h->addStretch();
        return row;
    }());
    // The text mixes emoji code points with plain words, so both kinds of run are drawn in one
    // line.
    small->add(QStringLiteral("EmojiText"),
               new EmojiText(QStringLiteral("\U0001F1EF\U0001F1F5 Tokyo 01 \U0001F680 fast"),
                             theme().bodyMedium()));
    {
        auto *text = new TooltipText(QStringLiteral("A proxy name far too long for its place"));
        // 140 pixels is narrower than the text, so the text is cut, as the caption says.
        text->setFixedWidth(140);
        small->add(QStringLiteral("TooltipText (cut)"), text);
    }
    small->add(QStringLiteral("CommonChip action / delete"), [] {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new CommonChip(
            QStringLiteral("Sync"), [] {}, ChipType::action, drawnIcon(Glyph::add)));
        h->addWidget(new CommonChip(
            QStringLiteral("hk"), [] {}, ChipType::delete_));
        h->addStretch();
        return row;
    }());
    small->add(QStringLiteral("Compact buttons"), [] {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto *filled = new QPushButton(QStringLiteral("Save"));
        applyMinFilledButtonTheme(filled);
        h->addWidget(filled);
        auto *icon = new QPushButton;
        icon->setIcon(drawnIcon(Glyph::close));
        applyMinIconButtonTheme(icon);
        h->addWidget(icon);
        h->addStretch();
        return row;
    }());
    small->add(
        QStringLiteral("DisabledMask + ActivateBox"),
        [] {
            auto *slider = new QSlider(Qt::Horizontal);
            slider->setValue(60);
            auto *row = new QWidget;
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            // Both specimens are wrapped in a mask that is switched on, and the slider is also
            // wrapped in an ActivateBox passed false.
            h->addWidget(new DisabledMask(new ActivateBox(slider, false), true));
            h->addWidget(
                new DisabledMask(new SettingTextCard(QStringLiteral("Greyed"), true, [] {}), true));
            return row;
        }(),
        2);
    {
        SubscriptionInfo info;
        // upload is 1024³ bytes and download is half of that. total, set next, is 100 × 1024³.
        info.upload = 1073741824;
        info.download = 536870912;
        info.total = 107374182400;
        auto *usage = new SubscriptionInfoView(info);
        usage->setMinimumWidth(260);
        small->add(QStringLiteral("SubscriptionInfoView"), usage, 2);
        SubscriptionInfo dated = info;
        // The ll suffix makes the product 64-bit from the start. As plain int, 90 × 1024³ would
        // overflow 32 bits.
        dated.download = 90ll * 1024 * 1024 * 1024;
        // Only the copy gets an expiry; its other fields come from `info`.
        dated.expire = 1924905600;
        auto *usage2 = new SubscriptionInfoView(dated);
        usage2->setMinimumWidth(260);
        small->add(QStringLiteral("SubscriptionInfoView with expiry"), usage2, 2);
    }
    column->addWidget(small);

    // The neighbours' dialog shell, as every dialog above uses it.
    auto *shell = new Section(QStringLiteral("Dialog shell and buttons"));
    // The shell gets two text buttons with the localised cancel and confirm texts.
    shell->add(QStringLiteral("CommonDialog"),
               new CommonDialog(QStringLiteral("Tip"),
                                new QLabel(QStringLiteral("A message in the dialog shell.")),
                                {new TextButton(appLocalizations.cancel()),
                                 new TextButton(appLocalizations.confirm())}));
    column->addWidget(shell);
    column->addStretch(1);
    return page;
}

// A theme bar above a Navigator whose only route wraps the scroll area. rebuild swaps the page
// inside the scroll area, so the route itself is never replaced.
class Gallery : public QWidget
{
public:
    explicit Gallery(GalleryTheme initial)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *bar = new QWidget;
        auto *h = new QHBoxLayout(bar);
        h->setContentsMargins(16, 8, 16, 8);
        // The group is exclusive by default, so the three radio buttons act as one choice.
        auto *buttons = new QButtonGroup(this);
        const std::pair<GalleryTheme, QString> choices[] = {
            {GalleryTheme::light, QStringLiteral("Light")},
            {GalleryTheme::dark, QStringLiteral("Dark")},
            {GalleryTheme::pureBlack, QStringLiteral("Pure black")}};
        for (const auto &[which, label] : choices) {
            auto *radio = new QRadioButton(label);
            radio->setChecked(which == initial);
            // The id is the enum value, which idClicked turns back into a GalleryTheme below.
            buttons->addButton(radio, int(which));
            h->addWidget(radio);
        }
        h->addStretch();
        column->addWidget(bar);
        m_navigator = new Navigator;
        column->addWidget(m_navigator, 1);
        m_scroll = new QScrollArea;
        // A resizable scroll widget keeps the page as wide as the viewport, which Section and
        // KitSection grids need to lay out.
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_navigator->push(new PageRoute(m_scroll));
        // The theme must be applied before rebuild, because the new page reads theme colours while
        // it is built.
        connect(buttons, &QButtonGroup::idClicked, this, [this](int id) {
            applyTheme(GalleryTheme(id));
            rebuild();
        });
        applyTheme(initial);
        rebuild();
    }

    // Non-null once the constructor has run, since the constructor ends with rebuild().
    QWidget *page() const { return m_scroll->widget(); }

private:
    void rebuild()
    {
        // takeWidget detaches the old page so it can be deleted. On the first call it returns
        // null, and deleting null does nothing.
        delete m_scroll->takeWidget();
        // The flag is read at every rebuild, so main sets it before constructing the Gallery.
        m_scroll->setWidget(showKitPage ? buildKitPage() : buildPage(m_scroll));
    }

    Navigator *m_navigator;
    QScrollArea *m_scroll;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ovra-gallery"));
    QCommandLineParser parser;
    parser.addHelpOption();
    // The fourth argument is the default value, used when --theme is not given.
    parser.addOption({QStringLiteral("theme"), QStringLiteral("light, dark or pureBlack"),
                      QStringLiteral("theme"), QStringLiteral("light")});
    parser.addOption({QStringLiteral("screenshot"),
                      QStringLiteral("Write the whole page to this PNG file and quit."),
                      QStringLiteral("file")});
    parser.addOption({QStringLiteral("switch-at"),
                      QStringLiteral("With --screenshot: press the switch buttons and take the "
                                     "picture this many milliseconds later (mid-animation)."),
                      QStringLiteral("ms")});
    parser.addOption({QStringLiteral("page"), QStringLiteral("components (default) or kit"),
                      QStringLiteral("page"), QStringLiteral("components")});
    parser.addOption({QStringLiteral("height"),
                      QStringLiteral("With --screenshot: only the top of the page, this high."),
                      QStringLiteral("pixels")});
    // process() handles --help and rejects unknown options by exiting, before any window is built.
    parser.process(app);

    // Drawings live in the source tree's assets when the gallery runs from a build folder.
    const QString besideUs = QDir(QCoreApplication::applicationDirPath()).filePath("assets");
    ThemeAwareSvg::setAssetRoot(
        QFileInfo::exists(besideUs + "/images") ? besideUs : QStringLiteral(OVRA_SOURCE_ASSETS));

    showKitPage = parser.value(QStringLiteral("page")) == QLatin1String("kit");
    const QString themeName = parser.value(QStringLiteral("theme"));
    // The names must match exactly: anything else, including "Dark" with a capital D, gives the
    // light theme.
    const GalleryTheme initial = themeName == QLatin1String("dark")        ? GalleryTheme::dark
                                 : themeName == QLatin1String("pureBlack") ? GalleryTheme::pureBlack
                                                                           : GalleryTheme::light;
    QApplication::setWindowIcon(appIcon());
    // Fonts are loaded before the Gallery is constructed, so the first page is built with them
    // available.
    app_fonts::load();
    Gallery gallery(initial);
    gallery.resize(1180, 900);
    gallery.setWindowTitle(QStringLiteral("Ovra components"));
    gallery.show();

    if (parser.isSet(QStringLiteral("screenshot"))) {
        const QString file = parser.value(QStringLiteral("screenshot"));
        // toInt returns 0 for an unset or non-numeric value, which selects the whole page below.
        const int height = parser.value(QStringLiteral("height")).toInt();
        // Taking gallery by reference works because it lives until exec returns. The page is first
        // resized to its size hint height, so content below the viewport is drawn into the grab.
        const auto shoot = [&gallery, file, height] {
            QWidget *page = gallery.page();
            page->resize(page->width(), page->sizeHint().height());
            const QRect area = height > 0 ? QRect(0, 0, page->width(), height) : page->rect();
            // save picks the image format from the file name's suffix. A failed save makes the
            // program exit with status 1.
            const bool ok = page->grab(area).save(file);
            QCoreApplication::exit(ok ? 0 : 1);
        };
        // After the enter animations have played.
        if (parser.isSet(QStringLiteral("switch-at"))) {
            const int at = parser.value(QStringLiteral("switch-at")).toInt();
            // The 1200 ms delay lets the enter animations finish. Using app as the context ties
            // the timer to the application.
            QTimer::singleShot(1200, &app, [&gallery, shoot, at] {
                // This clicks every button whose text starts with "Switch" or is "Slide", which
                // covers the buttons on both pages. The shot is then taken `at` milliseconds
                // later, in the middle of the animations.
                for (auto *button : gallery.findChildren<QPushButton *>()) {
                    if (button->text().startsWith(QLatin1String("Switch")) ||
                        button->text() == QLatin1String("Slide"))
                        button->click();
                }
                QTimer::singleShot(at, &gallery, shoot);
            });
        } else {
            // Without --switch-at, the page is grabbed once the same 1200 ms delay has passed.
            QTimer::singleShot(1200, &app, shoot);
        }
    }
    // The event loop runs the timers above; a screenshot run ends through QCoreApplication::exit.
    return app.exec();
}
