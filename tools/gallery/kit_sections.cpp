/*
 * Builds the gallery's kit page as a column of titled sections. Each section lays out captioned
 * specimen widgets in a grid that wraps to a new row when a specimen's span no longer fits. Each
 * free helper builds one specimen and returns it without a parent, and buildKitPage hands it to a
 * KitSection, whose layout takes it over. Some specimens are put into a state when they are built:
 * a selected row, a reordered entry, or a snack bar and a refresh started from zero-delay timers.
 * Colours and text styles are read from theme() while the widgets are built, so they show the
 * theme that was current at that moment.
 */
#include "kit_sections.h"

#include <cmath>

#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorotimer.h>

#include "ui/widgets/card.h"
#include "ui/widgets/color_value.h"
#include "ui/widgets/common_tab_bar.h"
#include "ui/widgets/donut_chart.h"
#include "ui/widgets/dropdown_field.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/grid.h"
#include "ui/widgets/line_chart.h"
#include "ui/widgets/list_editor_model.h"
#include "ui/widgets/list_input_page.h"
#include "ui/widgets/map_input_page.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/password_field.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/super_grid.h"
#include "ui/widgets/theme.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

// Plain-text format makes any markup in `text` show literally. The style is recoloured to `color`
// before it is applied, and the caller's layout takes ownership.
QLabel *label(const QString &text, const TextStyle &style, const QColor &color)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    style.withColor(color).applyTo(l);
    return l;
}

// A titled block: specimens in a grid of `columns`.
class KitSection : public QWidget
{
public:
    // `columns` is the row width, counted in grid columns, at which add() wraps to the next row.
    KitSection(const QString &title, int columns = 3)
        : m_columns(columns)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 8, 16, 8);
        column->setSpacing(8);
        column->addWidget(label(title, theme().titleMedium(), theme().colors().primary));
        // The body grid is nested under the title through addLayout, which makes the column layout
        // its owner.
        m_body = new QGridLayout;
        m_body->setHorizontalSpacing(24);
        m_body->setVerticalSpacing(12);
        column->addLayout(m_body);
    }

    // Wraps the caption and the specimen in one cell and places it at the cursor. When the span
    // would pass the column count, the cell starts the next row. For example, in the two-column
    // "Screen kit" section the first two specimens take columns 0 and 1, leaving m_column at 2.
    // The span-2 icon sheet then fails 2 + 2 > 2 and moves to row 1, column 0, across both
    // columns.
    void add(const QString &name, QWidget *specimen, int span = 1)
    {
        auto *cell = new QWidget;
        auto *v = new QVBoxLayout(cell);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(4);
        v->addWidget(label(name, theme().labelMedium(), theme().colors().onSurfaceVariant));
        v->addWidget(specimen);
        if (m_column + span > m_columns) {
            m_column = 0;
            ++m_row;
        }
        // AlignTop keeps cells of different heights aligned at the top of their row instead of
        // centring them.
        m_body->addWidget(cell, m_row, m_column, 1, span, Qt::AlignTop);
        m_column += span;
    }

private:
    QGridLayout *m_body;
    int m_columns;
    // m_row and m_column are the cursor of the next free cell. Only add() moves them, and only
    // forward.
    int m_row = 0;
    int m_column = 0;
};

// Returns its argument so a fixed size can be set inline where the specimen is passed.
QWidget *sized(QWidget *w, QSize size)
{
    w->setFixedSize(size);
    return w;
}

// A card of the dashboard kind with a title.
QWidget *demoCard(const QString &title)
{
    // The two leading spaces indent the title from the card's edge.
    auto *body = label(QStringLiteral("  ") + title, theme().titleSmall(), theme().colors().onSurface);
    return new CommonCard(body, {.onPressed = [] {}});
}

// Stacks two static bars, one preselected on "rule" and one on "direct", then a live bar and a bar
// built from default options.
QWidget *tabBars()
{
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    const QList<CommonTabBar::Segment> modes{{QStringLiteral("rule"), QStringLiteral("Rule")},
                                             {QStringLiteral("global"), QStringLiteral("Global")},
                                             {QStringLiteral("direct"), QStringLiteral("Direct")}};
    // These two bars have no onSelected, so choosing a segment does not call back into this code.
    for (const QString &selected : {QStringLiteral("rule"), QStringLiteral("direct")}) {
        auto *holder = new QWidget;
        // The holder's own fill plus the 2-pixel margins draws a rim in surfaceContainerHighest
        // around each bar.
        holder->setAutoFillBackground(true);
        QPalette p = holder->palette();
        p.setColor(QPalette::Window, theme().colors().surfaceContainerHighest);
        holder->setPalette(p);
        auto *h = new QVBoxLayout(holder);
        h->setContentsMargins(2, 2, 2, 2);
        CommonTabBar::Options o;
        o.children = modes;
        o.selectedValue = QVariant(selected);
        o.thumbColor = selected == QLatin1String("direct") ? theme().colors().tertiaryContainer
                                                          : theme().colors().surface;
        o.padding = QMargins(8, 0, 8, 0);
        h->addWidget(new CommonTabBar(o));
        v->addWidget(holder);
    }
    // One bar that follows its own choice.
    auto *live = new QWidget;
    auto *lh = new QVBoxLayout(live);
    lh->setContentsMargins(0, 0, 0, 0);
    CommonTabBar::Options o;
    o.children = modes;
    o.selectedValue = QVariant(QStringLiteral("global"));
    o.thumbColor = theme().colors().primaryContainer;
    // The callback must be in the options before the bar exists, so it captures a shared cell that
    // is filled in at the next assignment. The null check covers any call that arrives before that
    // assignment, such as one during construction.
    auto barHolder = std::make_shared<CommonTabBar *>(nullptr);
    o.onSelected = [barHolder](const QVariant &v) {
        if (*barHolder)
            (*barHolder)->setSelectedValue(v);
    };
    *barHolder = new CommonTabBar(o);
    lh->addWidget(*barHolder);
    v->addWidget(live);
    // Default options with no children; the caption below records that this bar has zero width.
    CommonTabBar::Options empty;
    v->addWidget(label(QStringLiteral("empty bar below (zero width):"), theme().labelSmall(),
                       theme().colors().onSurfaceVariant));
    v->addWidget(new CommonTabBar(empty));
    return box;
}

// Four cards whose titles give their size. If the arguments mean four columns and spacing 16, as
// the caption says, each column gets (448 − 3×16) / 4 = 100 pixels.
QWidget *readGrid()
{
    QList<GridItem> items{{2, 1, demoCard(QStringLiteral("A 2×1"))},
                          {1, 2, demoCard(QStringLiteral("B 1×2"))},
                          {1, 1, demoCard(QStringLiteral("C"))},
                          {2, 1, demoCard(QStringLiteral("D 2×1"))}};
    auto *grid = new Grid(4, 16, 16, items);
    grid->setFixedWidth(448);
    return grid;
}

// With the same four columns and spacing of 16, the width of 456 gives (456 − 48) / 4 = 102 pixels
// per column.
QWidget *editGrid()
{
    SuperGrid::Options o;
    o.children = {{1, 1, demoCard(QStringLiteral("1"))},
                  {1, 1, demoCard(QStringLiteral("2"))},
                  {2, 1, demoCard(QStringLiteral("3 wide"))},
                  {1, 1, demoCard(QStringLiteral("4"))},
                  {1, 1, demoCard(QStringLiteral("5"))}};
    o.mainAxisSpacing = 16;
    o.crossAxisSpacing = 16;
    o.crossAxisCount = 4;
    auto *grid = new SuperGrid(o);
    grid->setFixedWidth(456);
    // Sets the height after the width, from heightForWidth at that same width, so the fixed box
    // matches what the grid's five items need.
    grid->setFixedHeight(grid->heightForWidth(456));
    return grid;
}

// Point i gets x = i and y = 40 + 30·sin(i/3 + phase) + (i mod 5)·4, so y stays between 10 and 86.
// For example, at phase 0, i = 0 gives 40 and i = 4 gives about 40 + 29.2 + 16 = 85.2. A larger
// phase shifts the wave.
QList<Point> speedSamples(int n, double phase)
{
    QList<Point> out;
    for (int i = 0; i < n; ++i)
        out.push_back({double(i), 40 + 30 * std::sin(i / 3.0 + phase) + (i % 5) * 4});
    return out;
}

QWidget *charts()
{
    auto *box = new QWidget;
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(16);
    auto *line = new LineChart(speedSamples(30, 0), theme().colors().primary,
                               timing::Interval{std::chrono::milliseconds(300)});
    line->setFixedSize(260, 100);
    auto *donut = new DonutChart({DonutChartData(120, theme().colors().primary),
                                  DonutChartData(900, theme().colors().secondary)});
    donut->setFixedSize(100, 100);
    // Both slices are zero, so the empty total case is on show next to the normal donut.
    auto *zero = new DonutChart({DonutChartData(0, theme().colors().primary),
                                 DonutChartData(0, theme().colors().secondary)});
    zero->setFixedSize(60, 60);
    auto *button = new QPushButton(QStringLiteral("Switch data"));
    // The counter sits behind a shared pointer because the lambda captures by value. Without it,
    // increments would not persist from one click to the next.
    auto phase = std::make_shared<double>(0);
    QObject::connect(button, &QPushButton::clicked, button, [=] {
        *phase += 1;
        line->setPoints(speedSamples(30, *phase));
        // After clicks 1, 2, 3 and 4 the first slice is 10, 100, 1000 and 10000, so it goes from
        // far below the fixed 900 slice to well above it.
        donut->setData({DonutChartData(std::pow(10, *phase), theme().colors().primary),
                        DonutChartData(900, theme().colors().secondary)});
    });
    h->addWidget(line);
    h->addWidget(donut);
    h->addWidget(zero);
    // The trailing stretch keeps the charts packed to the left, and the button sits on their
    // bottom edge.
    h->addWidget(button, 0, Qt::AlignBottom);
    h->addStretch();
    return box;
}

QWidget *colourWheel()
{
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    auto *value = new ColorValue(QColor(0x67, 0x50, 0xA4), box);
    // The palette edits the shared ColorValue. The hex label tracks it only through the changed
    // connection below.
    auto *palette = new Palette(value);
    palette->setFixedSize(250, 250);
    // name(HexRgb) gives "#rrggbb". mid(1) drops the '#' and toUpper capitalises the rest, so
    // "#a0b1c2" shows as "A0B1C2".
    auto *hex = label(value->value().name(QColor::HexRgb).mid(1).toUpper(), theme().bodyMedium(),
                      theme().colors().onSurface);
    // Using hex as the context object ends the connection when the label is destroyed.
    QObject::connect(value, &ColorValue::changed, hex, [hex](const QColor &c) {
        hex->setText(c.name(QColor::HexRgb).mid(1).toUpper());
    });
    v->addWidget(palette);
    v->addWidget(hex, 0, Qt::AlignHCenter);
    return box;
}

QWidget *editors()
{
    auto *box = new QWidget;
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(16);
    // The last two entries are the same text, so the specimen includes a repeated value.
    auto *list = new ListInputPage(QStringLiteral("Nameservers"),
                                   {QStringLiteral("https://dns.example/dns-query"),
                                    QStringLiteral("tls://1.1.1.1"),
                                    QStringLiteral("8.8.8.8"), QStringLiteral("8.8.8.8")});
    // Index 2 is the third row, the first of the two identical entries.
    list->model()->toggleSelected(2);
    list->setFixedSize(380, 360);
    auto *map = new MapInputPage(QStringLiteral("Nameserver policy"),
                                 {{QStringLiteral("+.corp.example"), QStringLiteral("10.0.0.53")},
                                  {QStringLiteral("geosite:cn"),
                                   QStringLiteral("https://doh.example/dns-query")}});
    // The page shows the map after this model-level reorder, as its caption says.
    map->model()->reorder(1, 0);
    map->setFixedSize(380, 360);
    // An empty list shows the editor with no rows.
    auto *empty = new ListInputPage(QStringLiteral("Fake-IP filter"), {});
    empty->setFixedSize(300, 360);
    h->addWidget(list);
    h->addWidget(map);
    h->addWidget(empty);
    h->addStretch();
    return box;
}

QWidget *fields()
{
    auto *box = new QWidget;
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    auto *password = new PasswordField(QStringLiteral("Password"));
    password->setText(QStringLiteral("hunter2"));
    password->setFixedWidth(280);
    // Same text as the first field, but visible, so the two states can be compared side by side.
    auto *shown = new PasswordField(QStringLiteral("Password (shown)"));
    shown->setText(QStringLiteral("hunter2"));
    shown->setTextVisible(true);
    shown->setFixedWidth(280);
    auto *dropdown = new DropdownField(QStringLiteral("Outbound mode"),
                                       {QStringLiteral("Rule"), QStringLiteral("Global"),
                                        QStringLiteral("Direct")},
                                       1);
    dropdown->setFixedWidth(280);
    v->addWidget(password);
    v->addWidget(shown);
    v->addWidget(dropdown);
    auto *buttons = new QWidget;
    auto *h = new QHBoxLayout(buttons);
    h->setContentsMargins(0, 0, 0, 0);
    // Two icon-only tonal buttons come first, then one filled and one tonal text button.
    h->addWidget(new FilledButton(MaterialIcon::delete_, FilledButton::Style::tonal));
    h->addWidget(new FilledButton(MaterialIcon::replay, FilledButton::Style::tonal));
    h->addWidget(new FilledButton(QStringLiteral("Select all"), FilledButton::Style::filled));
    h->addWidget(new FilledButton(QStringLiteral("Add"), FilledButton::Style::tonal));
    h->addStretch();
    v->addWidget(buttons);
    return box;
}

QWidget *icons()
{
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    // The icon list macro calls the given macro once per icon. The local macro turns each call
    // into "MaterialIcon::member,", which builds a list of every icon, and the #undef keeps the
    // helper name from leaking.
    const QList<MaterialIcon> all{
#define OVRA_GALLERY_ICON(member, codepoint, text) MaterialIcon::member,
        OVRA_MATERIAL_ICONS(OVRA_GALLERY_ICON)
#undef OVRA_GALLERY_ICON
    };
    int i = 0;
    for (MaterialIcon icon : all) {
        auto *l = new QLabel;
        l->setPixmap(material_icons::icon(icon, theme().colors().onSurfaceVariant, 24).pixmap(24));
        l->setToolTip(material_icons::name(icon));
        // Sixteen icons per row, so icon i = 17 lands in row 1, column 1.
        grid->addWidget(l, i / 16, i % 16);
        ++i;
    }
    return box;
}

QWidget *snackAndPull()
{
    auto *box = new QWidget;
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(16);
    auto *host = new QWidget;
    host->setFixedSize(380, 140);
    host->setAutoFillBackground(true);
    QPalette p = host->palette();
    p.setColor(QPalette::Window, theme().colors().surfaceContainerLow);
    host->setPalette(p);
    // The zero-delay timer waits for the event loop, when the host is already in the page. Using
    // host as the context drops the call if the host is gone first.
    QTimer::singleShot(0, host, [host] {
        SnackBar::show(host, QStringLiteral("Profile updated"),
                       SnackBar::Action{QStringLiteral("Undo"), [] {}},
                       timing::Interval{std::chrono::hours(1)});
    });
    auto *list = new QListView;
    QStringList rows;
    for (int i = 0; i < 40; ++i)
        rows << QStringLiteral("Request %1").arg(i);
    // The model is parented to the list, so it is deleted with the list.
    list->setModel(new QStringListModel(rows, list));
    list->setFixedSize(240, 140);
    // The refresh task just sleeps for 30 seconds, which keeps a started refresh in progress for
    // that long.
    auto *pull = new PullToRefresh(list, []() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(std::chrono::seconds(30));
    });
    // Shown mid-refresh so the indicator is visible.
    QTimer::singleShot(0, pull, [pull] { pull->refresh(); });
    h->addWidget(host);
    h->addWidget(list);
    h->addStretch();
    return box;
}

} // namespace

QWidget *buildKitPage()
{
    // The caller takes ownership of the returned page.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 24);
    column->setSpacing(8);

    // The first section uses the default three columns; the tab bars are fixed at 300×190.
    auto *first = new KitSection(QStringLiteral("Segmented tab bar, grid, editable grid"));
    first->add(QStringLiteral("CommonTabBar (two callers, one live, one empty)"),
               sized(tabBars(), {300, 190}));
    first->add(QStringLiteral("Grid 4 columns, spacing 16"), readGrid());
    first->add(QStringLiteral("SuperGrid (edit mode: drag, delete)"), editGrid());
    column->addWidget(first);

    auto *second = new KitSection(QStringLiteral("Charts and colour wheel"), 2);
    second->add(QStringLiteral("LineChart, DonutChart (two slices, two zeros)"), charts());
    second->add(QStringLiteral("Palette"), colourWheel());
    column->addWidget(second);

    // One column gives the editors row the full width of the page.
    auto *third = new KitSection(QStringLiteral("List and map editors"), 1);
    third->add(QStringLiteral("ListInputPage (one row selected), MapInputPage (reordered), "
                              "empty"),
               editors());
    column->addWidget(third);

    auto *fourth = new KitSection(QStringLiteral("Screen kit"), 2);
    fourth->add(QStringLiteral("PasswordField, DropdownField, FilledButton"), fields());
    fourth->add(QStringLiteral("SnackBar, PullToRefresh (refreshing)"), snackAndPull());
    fourth->add(QStringLiteral("Material icons"), icons(), 2);
    column->addWidget(fourth);
    // The stretch holds the sections at the top when the page is taller than its content.
    column->addStretch();
    return page;
}
