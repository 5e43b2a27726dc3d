/*
 * Backs the dashboard's status cards: the speed chart, the traffic total, the public-IP check, the
 * intranet address and memory. Most card models copy their value at construction and copy it again
 * on their notifier, emitting changed only when the copy differs. The speed card is the exception
 * and emits on every notification. Memory runs a loop: start calls scheduleCycle, which waits for
 * the frame gate; cycle then writes the client's and the core's memory into the process-wide
 * MemoryFigure, and a single-shot timer calls scheduleCycle again. Every memory card listens to
 * that one figure.
 */
#include "viewmodel/dashboard/status_cards_view_model.h"

#include <QPointer>

#include "app/app_core.h"
#include "app/app_state.h"
#include "model/config.h"
#include "common/app_log.h"
#include "common/async.h"
#include "common/exception_text.h"
#include "l10n/app_localizations.h"
#include "platform/process_memory.h"
#include "state/notifiers.h"

namespace ovra {

QList<QPointF> speedChartPoints(const QList<Traffic> &samples)
{
    // The two zero points give the chart a baseline even with no samples. Sample i lands at x = i
    // + 2, so three samples sit at x = 2, 3 and 4.
    QList<QPointF> points{{0, 0}, {1, 0}};
    points.reserve(samples.size() + 2);
    for (qsizetype i = 0; i < samples.size(); ++i)
        points.push_back(QPointF(double(i + 2), samples[i].speed()));
    return points;
}

QString countryFlag(const QString &countryCode)
{
    // Upper-casing makes "de" and "DE" give the same flag; any refusal returns the text as passed,
    // not upper-cased.
    const QString upper = countryCode.toUpper();
    // size counts UTF-16 units, so only exactly two units are mapped.
    if (upper.size() != 2)
        return countryCode;
    char32_t symbols[2];
    for (int i = 0; i < 2; ++i) {
        const char16_t c = upper[i].unicode();
        // Only the letters A to Z have a regional indicator.
        if (c < u'A' || c > u'Z')
            return countryCode;
        // 127397 is the distance from 'A' (U+0041) to REGIONAL INDICATOR SYMBOL LETTER A
        // (U+1F1E6). For example, "DE" becomes U+1F1E9 U+1F1EA.
        symbols[i] = char32_t(c) + 127397;
    }
    // Both code points lie above U+FFFF, so the result is four UTF-16 units.
    return QString::fromUcs4(symbols, 2);
}

NetworkSpeedViewModel::NetworkSpeedViewModel(const ViewModelContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    read();
    // No comparison here: every traffic notification rebuilds the points and emits.
    connect(&context.notifiers.runtime.traffics, &Observable::changed, this, [this] {
        read();
        emit changed();
    });
}

void NetworkSpeedViewModel::read()
{
    const QList<Traffic> samples = m_context.appState.traffics.list();
    m_points = speedChartPoints(samples);
    // With no samples, a default Traffic supplies the text.
    m_speedText = (samples.isEmpty() ? Traffic{} : samples.last()).speedText();
}

TrafficUsageViewModel::TrafficUsageViewModel(const ViewModelContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_total(context.appState.totalTraffic)
{
    connect(&context.notifiers.runtime.totalTraffic, &Observable::changed, this, [this] {
        const Traffic total = m_context.appState.totalTraffic;
        // An equal total emits nothing, so the card redraws only on a real change.
        if (total == m_total)
            return;
        m_total = total;
        emit changed();
    });
}

NetworkDetectionViewModel::NetworkDetectionViewModel(const ViewModelContext &context,
                                                     DetectionState &detection, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_state(detection.state())
{
    connect(&detection, &DetectionState::stateChanged, this,
            [this](const NetworkDetectionState &state) {
                // The whole detection state is compared, so a change in any of its fields emits.
                if (state == m_state)
                    return;
                m_state = state;
                emit changed();
            });
}

QString NetworkDetectionViewModel::flag() const
{
    // Without ipInfo the flag is empty; a code that is not two letters A to Z comes back as given.
    return m_state.ipInfo ? countryFlag(m_state.ipInfo->countryCode) : QString();
}

QCoro::Task<> NetworkDetectionViewModel::showTip()
{
    co_await m_context.messages.showMessage(appLocalizations.detectionTip(), appLocalizations.tip(),
                                            {}, false);
}

IntranetIpViewModel::IntranetIpViewModel(const ViewModelContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_address(context.appState.localIp)
{
    connect(&context.notifiers.runtime.localIp, &Observable::changed, this, [this] {
        const std::optional<QString> address = m_context.appState.localIp;
        if (address == m_address)
            return;
        m_address = address;
        emit changed();
    });
}

void MemoryFigure::setValue(qint64 value)
{
    // An equal value emits nothing, and every card listens to this one figure.
    if (value == m_value)
        return;
    m_value = value;
    emit changed();
}

MemoryFigure &memoryFigure()
{
    // Never destroyed: cards of any later page read it.
    static auto *figure = new MemoryFigure;
    return *figure;
}

MemoryViewModel::MemoryViewModel(const ViewModelContext &context, FrameGate frameGate,
                                 ClientMemory clientMemory, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_frameGate(std::move(frameGate))
    , m_clientMemory(clientMemory ? std::move(clientMemory) : ClientMemory(residentMemoryBytes))
{
    // Single-shot and started again only at the end of a cycle, so a slow core answer delays the
    // next refresh instead of overlapping it.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { scheduleCycle(); });
    // Forwards changes of the shared figure, so any card's cycle updates every card.
    connect(&memoryFigure(), &Observable::changed, this, &MemoryViewModel::changed);
}

void MemoryViewModel::start()
{
    // A second start would begin a second loop running alongside the first.
    if (m_started)
        return;
    m_started = true;
    scheduleCycle();
}

void MemoryViewModel::scheduleCycle()
{
    // The frame gate may call back after this model is gone; the QPointer turns that late call
    // into nothing.
    QPointer<MemoryViewModel> self(this);
    auto run = [self] {
        if (self)
            runDetached(self->cycle(), QStringLiteral("memory refresh"));
    };
    // Without a frame gate, the cycle starts at once.
    if (m_frameGate)
        m_frameGate(run);
    else
        run();
}

QCoro::Task<> MemoryViewModel::cycle()
{
    // Taken before the co_await and checked after it resumes.
    QPointer<MemoryViewModel> self(this);
    // A negative reading counts as 0.
    qint64 total = std::max<qint64>(0, m_clientMemory());
    AppCore *core = m_context.core;
    // The core is asked only once it is completed; until then the figure is the client's memory
    // alone.
    if (core && core->isCompleted()) {
        try {
            total += std::max<qint64>(0, co_await core->getMemory());
        } catch (...) {
            // The core's share counts as 0; the next refresh asks again.
            appLog(AppLogLevel::warning, QStringLiteral("memory of the core: ") +
                                             exceptionText(std::current_exception()));
        }
    }
    // A card removed meanwhile arms nothing.
    if (!self)
        co_return;
    // For example, 100 MB of client memory plus 50 MB from the core sets 150 MB. The timer is
    // armed only after this, so isArmed is true only between cycles.
    memoryFigure().setValue(total);
    ++m_cycles;
    m_timer.start(kMemoryRefreshInterval.get());
}

void MemoryViewModel::requestGc()
{
    AppCore *core = m_context.core;
    // Before the core is completed the request is dropped.
    if (!core || !core->isCompleted())
        return;
    runDetached(core->requestGc(), QStringLiteral("requestGc"));
}

} // namespace ovra
