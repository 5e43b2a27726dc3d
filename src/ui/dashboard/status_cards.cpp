/*
 * Builds the dashboard's status cards: network speed, memory, traffic usage, network detection and
 * intranet address. Each card creates its own view model and builds its content once inside a
 * DashboardCard frame. It then calls `refresh` after each `changed` signal, copying model values
 * into labels or swapping the child of a FadeThroughBox. Theme changes reapply the colours that
 * labels do not pick up on their own. The memory card gives its model a frame-based scheduler that
 * waits while the card is hidden.
 */
#include "ui/dashboard/status_cards.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "common/app_log.h"
#include "common/async.h"
#include "l10n/app_localizations.h"
#include "ui/dashboard/dashboard_card_parts.h"
#include "ui/widgets/donut_chart.h"
#include "ui/widgets/fade_box.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/frame_driver.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/line_chart.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/measure.h"
#include "ui/widgets/text.h"

namespace ovra::ui {

namespace {

// The unit label shown is the enumerator's name converted from std::string.
QString unitName(TrafficUnit unit)
{
    return QString::fromStdString(enumName(unit));
}

// Copies point by point in order; an empty list gives an empty list.
QList<Point> chartPoints(const QList<QPointF> &points)
{
    QList<Point> out;
    out.reserve(points.size());
    for (const QPointF &p : points)
        out.push_back(Point{p.x(), p.y()});
    return out;
}

TextStyle smallTextStyle()
{
    return theme().bodySmall();
}

// A value and its unit after a gap, at the bottom of the card.
QWidget *valueRow(StyledLabel *value, StyledLabel *unit)
{
    // 4 px between value and unit; the trailing stretch keeps the pair at the left edge.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(value);
    layout->addWidget(unit);
    layout->addStretch(1);
    return row;
}

// A swatch of one colour, as the legend draws it.
class ColorSwatch : public QWidget
{
public:
    // Fixed 12 px square drawn with 3 px corners in the colour last set.
    ColorSwatch() { setFixedSize(12, 12); }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawRoundedRect(QRectF(rect()), 3, 3);
    }

private:
    QColor m_color;
};

QWidget *legendLine(ColorSwatch *swatch, const QString &text)
{
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(swatch);
    // The text gets stretch 1, so it takes the width left after the swatch.
    layout->addWidget(new StyledLabel(text, smallTextStyle), 1);
    return line;
}

constexpr double kLegendGap = 24;

// The wider of the two localized legend labels plus kLegendGap. `TrafficDonutRow::place` shows the
// legend only when the room beside the donut reaches this width.
double legendWidth()
{
    const Measure &measure = Measure::current();
    const TextStyle style = smallTextStyle();
    return std::max(measure.computeTextSize(appLocalizations.upload(), style, 1).width(),
                    measure.computeTextSize(appLocalizations.download(), style, 1).width()) +
           kLegendGap;
}

} // namespace

// ---- Network speed ----

NetworkSpeedCard::NetworkSpeedCard(const ViewModelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_model(new NetworkSpeedViewModel(context, this))
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The rate sits in the header beside the title, not at the bottom like the other cards'
    // values.
    m_rate = new StyledLabel(m_model->speedText(), smallTextStyle);
    const int pad = qRound(NumExt::ap(16));
    column->addWidget(
        new InfoHeader(Info{appLocalizations.networkSpeed(), dashboardIcon(MaterialIcon::speed)},
                       {m_rate}, QMargins(pad, pad, pad, 0)));
    m_chart = new LineChart(chartPoints(m_model->points()), theme().colors().primary);
    // Expanding with a 1×1 minimum lets the chart shrink with the card instead of setting its
    // minimum height.
    m_chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_chart->setMinimumSize(1, 1);
    auto *chartBox = new QWidget;
    auto *chartLayout = new QVBoxLayout(chartBox);
    chartLayout->setContentsMargins(pad, qRound(NumExt::ap(8)), pad, pad);
    chartLayout->addWidget(m_chart);
    column->addWidget(chartBox, 1);

    // No Info is given to the frame because the header is built inside the content, so the
    // accessible name is set by hand below.
    auto *frame = new DashboardCard(content, {2, std::nullopt, [] {}, QMargins()}, this);
    frame->setAccessibleCardName(appLocalizations.networkSpeed());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    // Points and rate are updated together on each model change.
    connect(m_model, &NetworkSpeedViewModel::changed, this, [this] {
        m_chart->setPoints(chartPoints(m_model->points()));
        m_rate->setText(m_model->speedText());
    });
    // The chart gets its colour as a value, so it is reset from the theme on each theme change.
    connect(&theme(), &Theme::changed, this,
            [this] { m_chart->setColor(theme().colors().primary); });
}

QString NetworkSpeedCard::rateText() const
{
    return m_rate->text();
}

// ---- Memory ----

MemoryInfoCard::MemoryInfoCard(const ViewModelContext &context,
                               MemoryViewModel::ClientMemory clientMemory, QWidget *parent)
    : QWidget(parent)
{
    // The model schedules through this card's `afterFrame`; it is a child of the card and dies
    // with it, so the captured this does not outlive the card.
    m_model = new MemoryViewModel(
        context, [this](std::function<void()> callback) { afterFrame(std::move(callback)); },
        std::move(clientMemory), this);
    m_value = new StyledLabel({}, dashboardValueStyle);
    m_unit = new StyledLabel({}, dashboardValueStyle);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    column->addWidget(valueRow(m_value, m_unit));
    MemoryViewModel *model = m_model;
    m_frame = new DashboardCard(
        content,
        {1, Info{appLocalizations.memoryInfo(), dashboardIcon(MaterialIcon::memory)},
         [model] { model->requestGc(); }, std::nullopt},
        this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    // Values are filled before the connection and `start` comes after it, so the first reading is
    // neither missed nor shown late.
    refresh();
    connect(m_model, &MemoryViewModel::changed, this, [this] { refresh(); });
    m_model->start();
}

void MemoryInfoCard::refresh()
{
    const TrafficParts parts = m_model->shown();
    m_value->setText(parts.value);
    m_unit->setText(unitName(parts.unit));
}

QString MemoryInfoCard::valueText() const
{
    return m_value->text();
}

QString MemoryInfoCard::unitText() const
{
    return m_unit->text();
}

void MemoryInfoCard::afterFrame(std::function<void()> callback)
{
    // A shown card waits for the window's next frame, which does not come while rendering is
    // paused; a hidden one waits until it shows again, so nothing is read while no frame is drawn.
    if (isVisible()) {
        FrameDriver::afterNextFrame(this, std::move(callback));
        return;
    }
    // Only one waiting callback is kept: a second call while hidden replaces the first.
    m_waiting = std::move(callback);
}

void MemoryInfoCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // `std::exchange` empties m_waiting before scheduling, so a stored callback runs at most once;
    // an empty one is skipped.
    if (auto waiting = std::exchange(m_waiting, {}))
        FrameDriver::afterNextFrame(this, std::move(waiting));
}

// ---- Traffic usage ----

TrafficDonutRow::TrafficDonutRow(QWidget *parent)
    : QWidget(parent)
    , m_donut(new DonutChart({}, timing::Interval{std::chrono::milliseconds(300)}, this))
    , m_legend(new QWidget(this))
{
    auto *up = new ColorSwatch;
    auto *down = new ColorSwatch;
    // Kept so `setColors` can reach the swatches after the legend layout owns them.
    m_upSwatch = up;
    m_downSwatch = down;
    auto *column = new QVBoxLayout(m_legend);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addStretch(1);
    column->addWidget(legendLine(up, appLocalizations.upload()));
    column->addWidget(legendLine(down, appLocalizations.download()));
    column->addStretch(1);
    // A 1 px minimum lets the row shrink freely under its stretch in the card's column.
    setMinimumHeight(1);
}

bool TrafficDonutRow::legendShown() const
{
    // isHidden reflects only this widget's own flag, so the answer does not depend on whether the
    // card itself is on screen.
    return !m_legend->isHidden();
}

void TrafficDonutRow::setColors(const QColor &up, const QColor &down)
{
    static_cast<ColorSwatch *>(m_upSwatch)->setColor(up);
    static_cast<ColorSwatch *>(m_downSwatch)->setColor(down);
}

void TrafficDonutRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void TrafficDonutRow::place()
{
    // Example: a 200×80 row gives an 80 px donut centred vertically and rest = 200 - 80 - 12 =
    // 108. The legend shows at x = 92 with width 108 only if 108 ≥ `legendWidth()`; otherwise it
    // is hidden.
    const int side = std::min(width(), height());
    m_donut->setGeometry(0, (height() - side) / 2, side, side);
    const int gap = 12;
    const int rest = width() - side - gap;
    const bool fits = rest >= legendWidth();
    m_legend->setVisible(fits);
    if (fits)
        m_legend->setGeometry(side + gap, 0, rest, height());
}

TrafficUsageCard::TrafficUsageCard(const ViewModelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_model(new TrafficUsageViewModel(context, this))
{
    m_row = new TrafficDonutRow;
    // The units in the secondary text colour: lighter than the figures, still readable.
    const auto unitStyle = [] {
        return dashboardValueStyle().withColor(&SchemeColors::onSurfaceVariant);
    };
    m_upValue = new StyledLabel({}, dashboardValueStyle);
    m_upUnit = new StyledLabel({}, unitStyle);
    m_downValue = new StyledLabel({}, dashboardValueStyle);
    m_downUnit = new StyledLabel({}, unitStyle);
    auto *upIcon = new IconView(dashboardIcon(MaterialIcon::arrowUpward), 16);
    auto *downIcon = new IconView(dashboardIcon(MaterialIcon::arrowDownward), 16);
    // The stretch before the unit pushes units to the right edge, so up and down units line up.
    const auto line = [](IconView *icon, StyledLabel *value, StyledLabel *unit) {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        layout->addWidget(icon);
        layout->addWidget(value);
        layout->addStretch(1);
        layout->addWidget(unit);
        return row;
    };
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The donut row takes all spare height; the two figure lines keep their natural height.
    column->addWidget(m_row, 1);
    column->addWidget(line(upIcon, m_upValue, m_upUnit));
    column->addWidget(line(downIcon, m_downValue, m_downUnit));
    auto *frame = new DashboardCard(
        content,
        {2, Info{appLocalizations.trafficUsage(), dashboardIcon(MaterialIcon::dataSaverOff)},
         [] {}, std::nullopt},
        this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    // The same two theme colours go to the arrows, the swatches and, through `refresh`, the donut
    // slices. They are recomputed on every theme change.
    const auto colors = [upIcon, downIcon, this] {
        const QColor up = theme().darken3PrimaryContainer();
        const QColor down = theme().darken2SecondaryContainer();
        upIcon->setColor(up);
        downIcon->setColor(down);
        m_row->setColors(up, down);
        refresh();
    };
    colors();
    connect(&theme(), &Theme::changed, this, colors);
    connect(m_model, &TrafficUsageViewModel::changed, this, [this] { refresh(); });
}

void TrafficUsageCard::refresh()
{
    const Traffic total = m_model->total();
    // Slice colours repeat the colours lambda's choice; the two must stay in step or the legend
    // stops matching the donut.
    m_row->donut()->setData({DonutChartData(total.up, theme().darken3PrimaryContainer()),
                             DonutChartData(total.down, theme().darken2SecondaryContainer())});
    const TrafficParts up = m_model->up();
    const TrafficParts down = m_model->down();
    m_upValue->setText(up.value);
    m_upUnit->setText(unitName(up.unit));
    m_downValue->setText(down.value);
    m_downUnit->setText(unitName(down.unit));
}

QString TrafficUsageCard::upText() const
{
    // Value and unit are joined with no space between them.
    return m_upValue->text() + m_upUnit->text();
}

QString TrafficUsageCard::downText() const
{
    return m_downValue->text() + m_downUnit->text();
}

// ---- Network detection ----

NetworkDetectionCard::NetworkDetectionCard(const ViewModelContext &context,
                                           DetectionState &detection, QWidget *parent)
    : QWidget(parent)
    , m_model(new NetworkDetectionViewModel(context, detection, this))
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Holds the flag or the icon, which `refresh` replaces each time.
    m_leadingBox = new QWidget;
    auto *leadingLayout = new QHBoxLayout(m_leadingBox);
    leadingLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_leadingBox, 0, Qt::AlignVCenter);
    auto *title = new TooltipText(appLocalizations.networkDetection());
    theme().titleSmall().applyTo(title);
    // The title's style is reapplied on theme change; with the title as context, the connection
    // ends when the title is destroyed.
    connect(&theme(), &Theme::changed, title, [title] { theme().titleSmall().applyTo(title); });
    row->addWidget(title, 1);
    auto *info = new FilledButton(MaterialIcon::infoOutline, FilledButton::Style::text);
    info->setAccessibleName(appLocalizations.detectionTip());
    info->setToolTip(appLocalizations.detectionTip());
    NetworkDetectionViewModel *model = m_model;
    connect(info, &QAbstractButton::clicked, this,
            [model] { runDetached(model->showTip(), QStringLiteral("detection tip")); });
    m_info = info;
    row->addWidget(info);
    column->addWidget(header);
    column->addStretch(1);
    m_value = new FadeThroughBox(nullptr, Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(m_value);

    const int pad = qRound(NumExt::ap(16));
    // Padding is tighter at the top and right, where the info button sits.
    auto *frame =
        new DashboardCard(content, {1, std::nullopt, [] {}, QMargins(pad, 8, 8, pad)}, this);
    frame->setAccessibleCardName(appLocalizations.networkDetection());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    refresh();
    connect(m_model, &NetworkDetectionViewModel::changed, this, [this] { refresh(); });
}

void NetworkDetectionCard::refresh()
{
    const NetworkDetectionState &state = m_model->state();
    // The old leading widget is deleted before a new one is added; on the first refresh the
    // pointer is null and delete does nothing.
    delete m_leading;
    if (state.ipInfo) {
        auto *flag = new EmojiText(m_model->flag(), theme().titleSmall().withPixelSize(18));
        flag->setMaxLines(1);
        flag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_leading = flag;
    } else {
        m_leading = new IconView(dashboardIcon(MaterialIcon::networkCheck), 20);
    }
    m_leadingBox->layout()->addWidget(m_leading);

    QWidget *value = nullptr;
    // IP info takes precedence over loading, so a known address stays shown while a new check
    // runs; only with neither comes the timeout label.
    if (state.ipInfo) {
        auto *ip = new TooltipText(state.ipInfo->ip);
        dashboardValueStyle().applyTo(ip);
        value = ip;
    } else if (state.isLoading) {
        auto *loading = new CommonCircleLoading;
        loading->setFixedSize(24, 24);
        value = loading;
    } else {
        // Not from the catalogues.
        auto *timeout = new StyledLabel(QStringLiteral("timeout"), [] {
            // A fixed colour that does not follow theme changes.
            return dashboardValueStyle().withColor(QColor(0xF4, 0x43, 0x36));
        });
        value = timeout;
    }
    // Every kind of value gets the same object name, so a lookup by name finds whichever one is
    // shown.
    value->setObjectName(QStringLiteral("detectionValue"));
    m_value->setChild(value);
}

QString NetworkDetectionCard::flagText() const
{
    // Empty while the leading widget is the network icon rather than a flag.
    auto *flag = qobject_cast<EmojiText *>(m_leading.data());
    return flag ? flag->text() : QString();
}

QWidget *NetworkDetectionCard::value() const
{
    return m_value->child();
}

// ---- Intranet address ----

IntranetIpCard::IntranetIpCard(const ViewModelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_model(new IntranetIpViewModel(context, this))
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    m_value = new FadeThroughBox(nullptr, Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(m_value);
    auto *frame = new DashboardCard(
        content,
        {1, Info{appLocalizations.intranetIP(), dashboardIcon(MaterialIcon::devices)}, [] {},
         std::nullopt},
        this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    refresh();
    connect(m_model, &IntranetIpViewModel::changed, this, [this] { refresh(); });
}

void IntranetIpCard::refresh()
{
    const std::optional<QString> address = m_model->address();
    QWidget *value = nullptr;
    // No value yet shows a spinner; an empty address shows the localized no-network text; anything
    // else is shown as the address.
    if (!address) {
        value = new SmallSpinner(16);
    } else {
        auto *text = new TooltipText(address->isEmpty() ? appLocalizations.noNetwork() : *address);
        dashboardValueStyle().applyTo(text);
        value = text;
    }
    m_value->setChild(value);
}

QWidget *IntranetIpCard::value() const
{
    return m_value->child();
}

} // namespace ovra::ui
