#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "app/detection_state.h"
#include "common/num_ext.h"
#include "common/timing.h"
#include "model/traffic.h"
#include "state/notifier.h"
#include "viewmodel/view_model_context.h"

namespace ovra {

// The speed chart's points: (0, 0) and (1, 0), then (i + 2, up + down) per sample.
QList<QPointF> speedChartPoints(const QList<Traffic> &samples);
// The flag of a two-letter country code (the regional indicator pair); any other text as it
// came.
QString countryFlag(const QString &countryCode);

// The network-speed card: the chart points and the last rates, from the speed samples.
class NetworkSpeedViewModel : public QObject
{
    Q_OBJECT

public:
    explicit NetworkSpeedViewModel(const ViewModelContext &context, QObject *parent = nullptr);

    const QList<QPointF> &points() const { return m_points; }
    // "↑ 1.5KB/s   ↓ 0B/s" of the last sample (of zero traffic when there is none).
    QString speedText() const { return m_speedText; }

signals:
    void changed();

private:
    void read();

    ViewModelContext m_context;
    QList<QPointF> m_points;
    QString m_speedText;
};

// The traffic-usage card: the totals since start.
class TrafficUsageViewModel : public QObject
{
    Q_OBJECT

public:
    explicit TrafficUsageViewModel(const ViewModelContext &context, QObject *parent = nullptr);

    Traffic total() const { return m_total; }
    TrafficParts up() const { return NumExt::traffic(m_total.up); }
    TrafficParts down() const { return NumExt::traffic(m_total.down); }

signals:
    void changed();

private:
    ViewModelContext m_context;
    Traffic m_total;
};

// The network-detection card over the public-IP check's state.
class NetworkDetectionViewModel : public QObject
{
    Q_OBJECT

public:
    NetworkDetectionViewModel(const ViewModelContext &context, DetectionState &detection,
                              QObject *parent = nullptr);

    const NetworkDetectionState &state() const { return m_state; }
    // The flag text of the found country; empty without a result.
    QString flag() const;
    // The tip dialog behind the info button (Confirm only).
    QCoro::Task<> showTip();

signals:
    void changed();

private:
    ViewModelContext m_context;
    NetworkDetectionState m_state;
};

// The intranet-address card.
class IntranetIpViewModel : public QObject
{
    Q_OBJECT

public:
    explicit IntranetIpViewModel(const ViewModelContext &context, QObject *parent = nullptr);

    // None while it is being looked up, empty without a network.
    std::optional<QString> address() const { return m_address; }

signals:
    void changed();

private:
    ViewModelContext m_context;
    std::optional<QString> m_address;
};

// The memory figure every memory card shows: kept for the life of the process, so a card made
// again shows the last figure at once.
class MemoryFigure : public Observable
{
    Q_OBJECT

public:
    qint64 value() const { return m_value; }
    void setValue(qint64 value);

private:
    qint64 m_value = 0;
};
MemoryFigure &memoryFigure();

inline constexpr timing::Interval kMemoryRefreshInterval{std::chrono::seconds(2)};

// The memory card: every refresh waits for the next drawn frame, reads the program's own
// resident memory, adds the core's once it is connected, and arms the next refresh 2 s later.
// A core answer that fails or does not read counts the core as 0; the cycle goes on.
class MemoryViewModel : public QObject
{
    Q_OBJECT

public:
    // Runs the callback after the next frame the card draws.
    using FrameGate = std::function<void(std::function<void()>)>;
    // The resident memory of the program's process in bytes.
    using ClientMemory = std::function<qint64()>;

    MemoryViewModel(const ViewModelContext &context, FrameGate frameGate,
                    ClientMemory clientMemory = {}, QObject *parent = nullptr);

    qint64 bytes() const { return memoryFigure().value(); }
    TrafficParts shown() const { return NumExt::traffic(double(bytes())); }
    // Refreshes finished so far.
    int cycles() const { return m_cycles; }
    bool isArmed() const { return m_timer.isActive(); }

    // The first refresh; once.
    void start();
    // Asks the core to collect garbage, not awaited; the next refresh shows the effect.
    void requestGc();

signals:
    void changed();

private:
    void scheduleCycle();
    QCoro::Task<> cycle();

    ViewModelContext m_context;
    FrameGate m_frameGate;
    ClientMemory m_clientMemory;
    QTimer m_timer;
    bool m_started = false;
    int m_cycles = 0;
};

} // namespace ovra
