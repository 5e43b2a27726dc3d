#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QAbstractScrollArea;
class QTimer;
class QVariantAnimation;

// Pull-to-refresh for a scrolling list: pulling down past the top (dragging with the pointer or
// scrolling the wheel up while already at the top) shows a round indicator, and a pull past the
// threshold runs the refresh with the indicator spinning until it ends. F5 refreshes too. A
// refresh that is running is not started again.

namespace ovra {
class FrameTicker;
}

namespace ovra::ui {

class PullToRefresh : public QWidget
{
    Q_OBJECT

public:
    // The indicator's pull in pixels at which a release refreshes.
    static constexpr double kThreshold = 64;

    PullToRefresh(QAbstractScrollArea *area, std::function<QCoro::Task<void>()> onRefresh);

    double pullDistance() const { return m_pull; }
    bool isRefreshing() const { return m_refreshing; }
    // Runs the refresh now (the keyboard and tests).
    void refresh();

    QSize sizeHint() const override { return {40, 40}; }

signals:
    void refreshStarted();
    void refreshFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool atTop() const;
    void setPull(double pull);
    void release();
    void settleTo(double pull);
    QCoro::Task<void> run();

    QPointer<QAbstractScrollArea> m_area;
    // The area only as the object events are sent to: compared, never used.
    QObject *const m_areaObject;
    std::function<QCoro::Task<void>()> m_onRefresh;
    double m_pull = 0;
    bool m_refreshing = false;
    bool m_dragging = false;
    double m_dragStart = 0;
    double m_spin = 0;
    QTimer *m_wheelEnd;
    FrameTicker *m_spinner;
    QVariantAnimation *m_settle;
};

} // namespace ovra::ui
