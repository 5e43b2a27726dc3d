#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

// The move between two pages of the navigator: the shared horizontal axis. A pushed page comes
// in from a little to the right while it fades in; the page it covers moves a little to the
// left and fades out first. A pop plays the same in reverse.

namespace ovra::ui {

class RouteAnimation;

// Where both pages stand at transition value t (0: only the page below, 1: only the pushed
// page). Offsets are in pixels, positive to the right.
struct SharedAxisFrame
{
    double incomingOffset = 0;
    double incomingOpacity = 1;
    double outgoingOffset = 0;
    double outgoingOpacity = 0;
};

// The distance a page travels.
inline constexpr double kSharedAxisDistance = 30;

// The frame at value t, pushing (forward) or popping (reverse): the page that leaves fades
// out during the first 30 % of the time, the page that arrives fades in during the rest.
SharedAxisFrame sharedAxisAt(double t, bool reverse);

// Pictures of both pages drawn over the navigator while the transition runs. Pointer input
// passes through to the real pages below; the real top page is already current.
class SharedAxisCover : public QWidget
{
    Q_OBJECT

public:
    SharedAxisCover(QWidget *navigator, RouteAnimation *animation);

    // Takes new pictures of the pushed page and of the page below it (none: nothing below).
    void capture(QWidget *incoming, QWidget *outgoing);
    bool hasPictures() const { return !m_incoming.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<RouteAnimation> m_animation;
    QPixmap m_incoming;
    QPixmap m_outgoing;
};

} // namespace ovra::ui
