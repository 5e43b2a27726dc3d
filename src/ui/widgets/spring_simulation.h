#pragma once

#include <QAbstractAnimation>

// A damped spring moving a value from a start to an end, told by mass, stiffness and damping,
// and an animation that follows it until it settles.

namespace ovra::ui {

struct SpringDescription
{
    double mass = 1.0;
    double stiffness = 100.0;
    double damping = 10.0;
};

// When a spring counts as settled: within `distance` of its end and slower than `velocity`.
struct SpringTolerance
{
    double distance = 1e-3;
    double velocity = 1e-3;
};

class SpringSimulation
{
public:
    SpringSimulation(SpringDescription spring, double start, double end, double velocity = 0.0,
                     SpringTolerance tolerance = {});

    // Position and velocity at t seconds.
    double x(double t) const;
    double dx(double t) const;
    bool isDone(double t) const;
    // The first time (seconds, to the millisecond) at which the spring is done.
    double settleTime() const;
    double end() const { return m_end; }

private:
    enum class Kind
    {
        critical,
        over,
        under,
    };
    Kind m_kind;
    double m_end;
    SpringTolerance m_tolerance;
    double m_r1 = 0, m_r2 = 0, m_w = 0, m_c1 = 0, m_c2 = 0;
};

// The springs the components share.
namespace springs {
// Critically damped, settles in about half a second without overshoot (tab bar thumb).
inline constexpr SpringDescription kThumb{1.0, 503.551, 44.8799};
// The drop of a dragged card: bouncy.
inline constexpr SpringDescription kDrop{1.0, 100.0, 10.0};
} // namespace springs

// Runs a spring from `from` to `to` in real time (scaled by the program's time scale) and
// reports each value; it lands exactly on `to` when the spring has settled.
class SpringAnimation : public QAbstractAnimation
{
    Q_OBJECT

public:
    explicit SpringAnimation(SpringDescription spring, QObject *parent = nullptr,
                             SpringTolerance tolerance = {});

    // Starts (or restarts) from `from` toward `to`.
    void animate(double from, double to);
    void stopAt(double value);
    double value() const { return m_value; }
    double target() const { return m_to; }
    bool isRunning() const { return state() == QAbstractAnimation::Running; }

    int duration() const override { return m_duration; }

signals:
    void valueChanged(double value);

protected:
    void updateCurrentTime(int currentTime) override;

private:
    SpringDescription m_spring;
    SpringTolerance m_tolerance;
    double m_from = 0, m_to = 0, m_value = 0;
    int m_duration = 0;
    double m_settle = 0; // seconds on the spring's own time axis
};

} // namespace ovra::ui
