#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "viewmodel/dashboard/status_cards_view_model.h"

class QLabel;

// The cards that only show state: network speed, memory, traffic usage, network detection and
// the intranet address. Each holds its own view model; the card frames are built once and only
// the parts that show a value change.

namespace ovra::ui {

class DashboardCard;
class DonutChart;
class EmojiText;
class FadeThroughBox;
class LineChart;
class StyledLabel;
class TooltipText;

class NetworkSpeedCard : public QWidget
{
    Q_OBJECT

public:
    explicit NetworkSpeedCard(const ViewModelContext &context, QWidget *parent = nullptr);

    NetworkSpeedViewModel *model() const { return m_model; }
    LineChart *chart() const { return m_chart; }
    QString rateText() const;

private:
    NetworkSpeedViewModel *m_model;
    LineChart *m_chart;
    StyledLabel *m_rate;
};

class MemoryInfoCard : public QWidget
{
    Q_OBJECT

public:
    MemoryInfoCard(const ViewModelContext &context, MemoryViewModel::ClientMemory clientMemory = {},
                   QWidget *parent = nullptr);

    MemoryViewModel *model() const { return m_model; }
    DashboardCard *frame() const { return m_frame; }
    // The value and unit texts shown ("1" and "GB").
    QString valueText() const;
    QString unitText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void afterFrame(std::function<void()> callback);
    void refresh();

    MemoryViewModel *m_model;
    DashboardCard *m_frame;
    StyledLabel *m_value;
    StyledLabel *m_unit;
    std::function<void()> m_waiting;
};

// The donut and its legend side by side: the legend is left out rather than cut when the row
// is too narrow for it.
class TrafficDonutRow : public QWidget
{
    Q_OBJECT

public:
    explicit TrafficDonutRow(QWidget *parent = nullptr);
    DonutChart *donut() const { return m_donut; }
    bool legendShown() const;
    void setColors(const QColor &up, const QColor &down);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    DonutChart *m_donut;
    QWidget *m_legend;
    QWidget *m_upSwatch;
    QWidget *m_downSwatch;
};

class TrafficUsageCard : public QWidget
{
    Q_OBJECT

public:
    explicit TrafficUsageCard(const ViewModelContext &context, QWidget *parent = nullptr);

    TrafficUsageViewModel *model() const { return m_model; }
    TrafficDonutRow *donutRow() const { return m_row; }
    QString upText() const;
    QString downText() const;

private:
    void refresh();

    TrafficUsageViewModel *m_model;
    TrafficDonutRow *m_row;
    StyledLabel *m_upValue;
    StyledLabel *m_upUnit;
    StyledLabel *m_downValue;
    StyledLabel *m_downUnit;
};

class NetworkDetectionCard : public QWidget
{
    Q_OBJECT

public:
    NetworkDetectionCard(const ViewModelContext &context, DetectionState &detection,
                         QWidget *parent = nullptr);

    NetworkDetectionViewModel *model() const { return m_model; }
    // The leading flag text (empty while the icon shows) and the value shown.
    QString flagText() const;
    QWidget *value() const;
    QWidget *infoButton() const { return m_info; }

private:
    void refresh();

    NetworkDetectionViewModel *m_model;
    QWidget *m_leadingBox;
    QWidget *m_info;
    FadeThroughBox *m_value;
    QPointer<QWidget> m_leading;
};

class IntranetIpCard : public QWidget
{
    Q_OBJECT

public:
    explicit IntranetIpCard(const ViewModelContext &context, QWidget *parent = nullptr);

    IntranetIpViewModel *model() const { return m_model; }
    QWidget *value() const;

private:
    void refresh();

    IntranetIpViewModel *m_model;
    FadeThroughBox *m_value;
};

} // namespace ovra::ui
