#pragma once

#include <functional>
#include <optional>

#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "ui/widgets/scaffold_navigator.h"

class QHBoxLayout;

// The container transform: a tap on the closed view (a settings row) grows its rectangle into
// the whole navigator while the open view (a page) fades in over it; closing shrinks it back
// into the row. What the page is closed with goes to `onClosed`.

namespace ovra::ui {

enum class ContainerTransitionType
{
    fade,
};

// A sequence of tweens over 0..1, each taking a share of the range by its weight.
class FlippableTweenSequence
{
public:
    struct Item
    {
        double begin;
        double end;
        double weight;
    };

    explicit FlippableTweenSequence(QList<Item> items);

    double evaluate(double t) const;
    // The same tweens in the same order with the weights in reverse order (made once).
    const FlippableTweenSequence &flipped() const;
    const QList<Item> &items() const { return m_items; }

private:
    QList<Item> m_items;
    mutable std::shared_ptr<FlippableTweenSequence> m_flipped;
};

class OpenContainerRoute;

class OpenContainer : public QWidget
{
    Q_OBJECT

public:
    // Starts the transition.
    using OpenFn = std::function<void()>;
    // Pops the page with an optional value (absent: explicit none).
    using CloseFn = std::function<void(std::optional<QVariant> returnValue)>;

    OpenContainer(std::function<QWidget *(OpenFn open)> closedBuilder,
                  std::function<QWidget *(CloseFn close)> openBuilder,
                  std::function<void(const RouteResult &)> onClosed = {},
                  QWidget *parent = nullptr);

    QWidget *closedView() const { return m_closed; }
    OpenContainerRoute *route() const { return m_route; }

    void open();

    // The hideable state of the closed view.
    std::optional<QSize> placeholderSize() const { return m_placeholderSize; }
    bool isClosedVisible() const { return m_closedVisible; }
    void setPlaceholderSize(std::optional<QSize> size);
    void setClosedVisible(bool visible);

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class OpenContainerRoute;
    void applyHideable();

    std::function<QWidget *(OpenFn)> m_closedBuilder;
    std::function<QWidget *(CloseFn)> m_openBuilder;
    std::function<void(const RouteResult &)> m_onClosed;
    QPointer<QWidget> m_closed;
    QPointer<OpenContainerRoute> m_route;
    std::optional<QSize> m_placeholderSize;
    bool m_closedVisible = true;
    bool m_pressed = false;
};

class OpenContainerRoute : public Route
{
    Q_OBJECT

public:
    explicit OpenContainerRoute(OpenContainer *container, QObject *parent = nullptr);
    ~OpenContainerRoute() override;

    bool opaque() const override;

    QRectF beginRect() const { return m_begin; }
    QRectF endRect() const { return m_end; }
    // The container's rectangle at the current point of the transition.
    QRectF currentRect() const;
    // Whether the direction changed part way.
    bool isInterrupted() const;
    double openOpacity() const;
    double closedOpacity() const;
    QWidget *openView() const { return m_open; }

    static FlippableTweenSequence closedOpacitySequence();
    static FlippableTweenSequence openOpacitySequence();

protected:
    QWidget *createWidget(Navigator *navigator) override;
    RouteAnimation *createAnimation() override;
    void didPush() override;
    void didPop(const RouteResult &result) override;

private:
    friend class ContainerTransitionView;
    void takeMeasurements(bool delayBegin);
    double curved(double t) const;
    bool reversing() const;
    void relayout();

    QPointer<OpenContainer> m_container;
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_open;
    class TransformEffect *m_openEffect = nullptr;
    QRectF m_begin;
    QRectF m_end;
    QPixmap m_closedPicture;
    std::optional<AnimationStatus> m_lastStatus;
    std::optional<AnimationStatus> m_currentStatus;
    FlippableTweenSequence m_closedOpacity;
    FlippableTweenSequence m_openOpacity;
};

} // namespace ovra::ui
