/*
 * Solves the damped spring equation in closed form. The constructor picks the damping regime from
 * the discriminant and fits two constants to the starting offset and velocity; x and dx then give
 * position and velocity at any time. settleTime scans millisecond steps for the first settled
 * moment. SpringAnimation runs a unit spring from 0 to 1, stretches its settle time to the
 * animation's (time-scaled) duration and maps each sample onto from..to.
 */
#include "ui/widgets/spring_simulation.h"

#include <cmath>

#include "common/timing.h"

namespace ovra::ui {

SpringSimulation::SpringSimulation(SpringDescription spring, double start, double end,
                                   double velocity, SpringTolerance tolerance)
    : m_end(end)
    , m_tolerance(tolerance)
{
    // The solution tracks the offset from the end, so x and dx work on `distance` and x adds m_end
    // back.
    const double distance = start - end;
    const double m = spring.mass, k = spring.stiffness, c = spring.damping;
    // Discriminant of m·r² + c·r + k = 0. Zero gives one repeated root (critical), positive gives
    // two real roots (over), and negative gives complex roots r1 ± i·w (under).
    const double cmk = c * c - 4 * m * k;
    if (cmk == 0.0) {
        m_kind = Kind::critical;
        m_r1 = -c / (2 * m);
        m_c1 = distance;
        // With x = (c1 + c2·t)·e^(r1·t), x(0) = c1 = distance and x'(0) = r1·c1 + c2 = velocity
        // give c2.
        m_c2 = velocity - m_r1 * distance;
    } else if (cmk > 0.0) {
        m_kind = Kind::over;
        m_r1 = (-c - std::sqrt(cmk)) / (2 * m);
        m_r2 = (-c + std::sqrt(cmk)) / (2 * m);
        // Solves c1 + c2 = distance with r1·c1 + r2·c2 = velocity. r2 − r1 = √cmk / m, which is
        // nonzero in this branch.
        m_c2 = (velocity - m_r1 * distance) / (m_r2 - m_r1);
        m_c1 = distance - m_c2;
    } else {
        m_kind = Kind::under;
        // For the default description m = 1, k = 100, c = 10: w = √(400 − 100) / 2 ≈ 8.66 and r1 =
        // −5.
        m_w = std::sqrt(4 * m * k - c * c) / (2 * m);
        m_r1 = -c / (2 * m);
        m_c1 = distance;
        // From x'(0) = r1·c1 + w·c2 = velocity.
        m_c2 = (velocity - m_r1 * distance) / m_w;
    }
}

double SpringSimulation::x(double t) const
{
    switch (m_kind) {
    case Kind::critical:
        return m_end + (m_c1 + m_c2 * t) * std::exp(m_r1 * t);
    case Kind::over:
        return m_end + m_c1 * std::exp(m_r1 * t) + m_c2 * std::exp(m_r2 * t);
    case Kind::under:
        return m_end + std::exp(m_r1 * t) * (m_c1 * std::cos(m_w * t) + m_c2 * std::sin(m_w * t));
    }
    // Not reached for the three kinds; it keeps every path returning a value.
    return m_end;
}

double SpringSimulation::dx(double t) const
{
    switch (m_kind) {
    case Kind::critical: {
        const double power = std::exp(m_r1 * t);
        // Product rule on (c1 + c2·t)·e^(r1·t).
        return m_r1 * (m_c1 + m_c2 * t) * power + m_c2 * power;
    }
    case Kind::over:
        return m_c1 * m_r1 * std::exp(m_r1 * t) + m_c2 * m_r2 * std::exp(m_r2 * t);
    case Kind::under: {
        const double power = std::exp(m_r1 * t);
        const double cosine = std::cos(m_w * t), sine = std::sin(m_w * t);
        return power * (m_c2 * m_w * cosine - m_c1 * m_w * sine) +
               m_r1 * power * (m_c2 * sine + m_c1 * cosine);
    }
    }
    return 0;
}

bool SpringSimulation::isDone(double t) const
{
    // Both bounds must hold. A spring passing through its end at speed is not done.
    return std::abs(x(t) - m_end) < m_tolerance.distance &&
           std::abs(dx(t)) < m_tolerance.velocity;
}

// Costs up to 10001 evaluations of x and dx. A spring not settled by then reports 10 seconds.
double SpringSimulation::settleTime() const
{
    // Ten seconds is far beyond any spring the components use.
    for (int ms = 0; ms <= 10000; ++ms)
        if (isDone(ms / 1000.0))
            return ms / 1000.0;
    return 10.0;
}

SpringAnimation::SpringAnimation(SpringDescription spring, QObject *parent,
                                 SpringTolerance tolerance)
    : QAbstractAnimation(parent)
    , m_spring(spring)
    , m_tolerance(tolerance)
{
}

void SpringAnimation::animate(double from, double to)
{
    // Stops first so a running animation does not continue with the new endpoints.
    stop();
    m_from = from;
    m_to = to;
    m_value = from;
    // Equal ends need no motion: one valueChanged at zero duration, and no start.
    if (from == to) {
        m_duration = 0;
        emit valueChanged(m_value);
        return;
    }
    // The spring runs from 0 to 1; the value maps onto from..to.
    const SpringSimulation simulation(m_spring, 0.0, 1.0, 0.0, m_tolerance);
    // The tolerance applies on the unit 0..1 span, not on from..to.
    m_settle = simulation.settleTime();
    const auto settle = std::chrono::milliseconds(qRound64(m_settle * 1000));
    // At least 1 ms, so updateCurrentTime never divides by zero. For example, a settle of 0.512 s
    // gives 512 ms before scaling.
    m_duration = std::max(1, int(timing::scaled(settle).count()));
    start();
}

void SpringAnimation::stopAt(double value)
{
    stop();
    // m_from is left as it was; only the value and target freeze.
    m_value = value;
    m_to = value;
    emit valueChanged(m_value);
}

void SpringAnimation::updateCurrentTime(int currentTime)
{
    // Snaps to m_to exactly instead of the residual offset still within tolerance.
    if (currentTime >= m_duration) {
        m_value = m_to;
    } else {
        // Back to the spring's own time axis.
        const double nominal = double(currentTime) / m_duration;
        const SpringSimulation simulation(m_spring, 0.0, 1.0, 0.0, m_tolerance);
        // Maps animation time back onto spring seconds. Halfway through a run whose m_settle is
        // 0.5 samples the spring at 0.25 s.
        const double t = nominal * m_settle;
        // x can pass 1 on an underdamped spring, so the value may overshoot `to`.
        m_value = m_from + (m_to - m_from) * simulation.x(t);
    }
    emit valueChanged(m_value);
}

} // namespace ovra::ui

#include "moc_spring_simulation.cpp"
