#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "common/timing.h"
#include "ui/widgets/dialog_result.h"
#include "ui/widgets/page_transition.h"

// The page stack of a window: pages, and the dialogs, sheets and popups shown over them as
// overlays inside the same window (no nested event loops). Every route hands back its result
// asynchronously, as a task or through a callback.

namespace ovra::ui {

class CommonPopScope;
class Navigator;

enum class AnimationStatus
{
    dismissed,
    forward,
    reverse,
    completed,
};

// A value running from 0 to 1 and back, with its own length in each direction. Reversing part
// way takes the matching part of the reverse length.
class RouteAnimation : public QObject
{
    Q_OBJECT

public:
    RouteAnimation(timing::Interval forward, timing::Interval reverse, QObject *parent = nullptr);

    double value() const { return m_value; }
    AnimationStatus status() const { return m_status; }
    bool isAnimating() const
    {
        return m_status == AnimationStatus::forward || m_status == AnimationStatus::reverse;
    }

    void forward();
    void reverse();
    // Jumps to the value without animating (status completed at 1, dismissed at 0).
    void setValue(double value);

signals:
    void valueChanged(double value);
    void statusChanged(ovra::ui::AnimationStatus status);

private:
    void run(double target, timing::Interval length);
    void setStatus(AnimationStatus status);

    timing::Interval m_forward;
    timing::Interval m_reverse;
    double m_value = 0;
    AnimationStatus m_status = AnimationStatus::dismissed;
    QVariantAnimation m_animation;
};

// One entry of the navigator. Subclasses build the widget that fills the navigator and may
// animate it in and out.
class Route : public QObject
{
    Q_OBJECT

public:
    explicit Route(QObject *parent = nullptr);
    ~Route() override;

    Navigator *navigator() const { return m_navigator; }
    QWidget *widget() const { return m_widget; }
    // The animation of the transition; none for routes that appear at once.
    RouteAnimation *animation() const { return m_animation; }

    // Pushed and not popped yet.
    bool isActive() const { return m_navigator && !m_popped; }
    bool isCurrent() const;
    // An opaque route hides what lies below once it is fully shown.
    virtual bool opaque() const { return true; }

    // Completes when the route is popped.
    QCoro::Task<RouteResult> result() const;
    // Called once with the result when the route is popped (at once if it was popped already).
    void onResult(std::function<void(const RouteResult &)> callback);

    // Pops this route (it need not be the top one).
    void pop(RouteResult result = RouteResult::dismissed());

    // The name the route was pushed under (empty for none); the navigator pops to it by name.
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // Pop scopes inside this route, in the order they were placed.
    void addPopScope(CommonPopScope *scope);
    void removePopScope(CommonPopScope *scope);
    QList<CommonPopScope *> popScopes() const;

signals:
    // The route left the stack; its exit transition may still run.
    void popped(const ovra::ui::RouteResult &result);

protected:
    // Builds the route's widget, a child of the navigator that fills it.
    virtual QWidget *createWidget(Navigator *navigator) = 0;
    // The transition's animation, or none to appear at once.
    virtual RouteAnimation *createAnimation() { return nullptr; }
    // Hooks around the stack changes.
    virtual void didPush() {}
    virtual void didPop(const RouteResult &result) { Q_UNUSED(result) }

private:
    friend class Navigator;

    struct ResultState;
    Navigator *m_navigator = nullptr;
    QPointer<QWidget> m_widget;
    RouteAnimation *m_animation = nullptr;
    bool m_popped = false;
    std::shared_ptr<ResultState> m_result;
    QList<QPointer<CommonPopScope>> m_popScopes;
    QString m_name;
};

// A page: a widget shown over the whole navigator. Pushed over another page it slides in along
// the horizontal axis, and out again when popped; the first page of a navigator, and pages
// pushed while the navigator is not on screen, appear at once.
class PageRoute : public Route
{
    Q_OBJECT

public:
    explicit PageRoute(QWidget *page, QObject *parent = nullptr);
    ~PageRoute() override;

    // The pictures drawn while the transition runs; none when it does not run.
    SharedAxisCover *cover() const { return m_cover; }

protected:
    QWidget *createWidget(Navigator *navigator) override;
    RouteAnimation *createAnimation() override;
    void didPush() override;
    void didPop(const RouteResult &result) override;

private:
    // The page right below this one, or none.
    QWidget *pageBelow() const;
    void startCover(QWidget *outgoing);
    void endCover();

    QPointer<QWidget> m_page;
    QPointer<SharedAxisCover> m_cover;
};

class Navigator : public QWidget
{
    Q_OBJECT

public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The nearest navigator at or above the widget, or none.
    static Navigator *of(const QWidget *widget);
    // The route whose widget holds the given widget, or none.
    Route *routeOf(const QWidget *widget) const;
    // Pops the route that holds the widget (a dialog or page closing itself); false when the
    // widget is in no active route.
    static bool popOf(const QWidget *widget, RouteResult result);

    // Takes the route, shows its widget over the others and starts its transition.
    Route *push(Route *route);
    // Shows a page; the task completes with what it is popped with.
    QCoro::Task<RouteResult> pushPage(QWidget *page);

    Route *topRoute() const;
    const QList<Route *> &routes() const { return m_routes; }
    // The first route stays: it is the home of the window.
    bool canPop() const { return m_routes.size() > 1; }

    // Pops the top route (when one may be popped).
    void pop(RouteResult result = RouteResult::dismissed());
    // A pop attempt (a back action, Escape, a barrier tap): refused when the top route holds a
    // pop scope, whose callbacks then decide; otherwise the top route is dismissed. Returns
    // whether the route was popped.
    bool maybePop();
    // Takes the route away at once, without its exit transition; it completes as dismissed.
    void removeRoute(Route *route);

    // Pushes a route under a name.
    Route *pushNamed(Route *route, const QString &name);
    // The topmost route pushed under the name, none when there is none.
    Route *routeNamed(const QString &name) const;
    // Dismisses every route above the topmost one of that name (the top one with its exit
    // transition, those between at once). False, and nothing popped, when no route has the name.
    bool popToNamed(const QString &name);
    // Dismisses every route above the first one.
    void popToFirst();

signals:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class Route;
    void popRoute(Route *route, const RouteResult &result);
    void complete(Route *route, const RouteResult &result);
    // A route being destroyed leaves the lists.
    void forget(Route *route);
    void popAbove(qsizetype index);
    void finishRemoval(Route *route);
    void updateVisibility();
    void focusTop();

    QList<Route *> m_routes;
    // Popped routes whose exit transition still runs.
    QList<Route *> m_leaving;
};

} // namespace ovra::ui
