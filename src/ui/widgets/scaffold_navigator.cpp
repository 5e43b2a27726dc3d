/*
 * Implements a window's stack of routes. Navigator::push parents a Route, asks it for a widget and
 * an optional RouteAnimation, and runs the forward transition. popRoute moves a route to m_leaving
 * and reverses its animation, deleting it once the animation is dismissed, or at once when nothing
 * would be seen. Each route's result lives in a shared ResultState, completed by complete(), or as
 * dismissed when a route is destroyed unpopped. PageRoute draws a SharedAxisCover while its
 * animation runs, and updateVisibility and focusTop follow every stack change.
 */
#include "ui/widgets/scaffold_navigator.h"

#include <QApplication>
#include <QKeyEvent>

#include "common/async.h"
#include "ui/widgets/page_transition.h"
#include "ui/widgets/pop_scope.h"

namespace ovra::ui {

// ---- RouteAnimation ----

RouteAnimation::RouteAnimation(timing::Interval forward, timing::Interval reverse, QObject *parent)
    : QObject(parent)
    , m_forward(forward)
    , m_reverse(reverse)
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // Only values from a running animation are taken, so a change of start or end value while
        // stopped leaves m_value as it is.
        if (m_animation.state() != QAbstractAnimation::Running)
            return;
        m_value = v.toDouble();
        emit valueChanged(m_value);
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // On finish the value snaps exactly to the end, so listeners see 1 or 0 even if the last
        // tick fell short; the end picks completed or dismissed.
        const double end = m_animation.endValue().toDouble();
        if (m_value != end) {
            m_value = end;
            emit valueChanged(m_value);
        }
        setStatus(end >= 1.0 ? AnimationStatus::completed : AnimationStatus::dismissed);
    });
}

void RouteAnimation::forward()
{
    setStatus(AnimationStatus::forward);
    // A forward run from 0.4 with a 300 ms length lasts qRound(300 * 0.6) = 180 ms (see run).
    run(1.0, m_forward);
}

void RouteAnimation::reverse()
{
    setStatus(AnimationStatus::reverse);
    run(0.0, m_reverse);
}

void RouteAnimation::setValue(double value)
{
    // Stopping first keeps a running animation from overwriting the jumped value on its next tick.
    m_animation.stop();
    value = std::clamp(value, 0.0, 1.0);
    if (value != m_value) {
        m_value = value;
        emit valueChanged(m_value);
    }
    // Values strictly between 0 and 1 leave the status as it was, for example forward.
    if (value >= 1.0)
        setStatus(AnimationStatus::completed);
    else if (value <= 0.0)
        setStatus(AnimationStatus::dismissed);
}

void RouteAnimation::run(double target, timing::Interval length)
{
    m_animation.stop();
    // Duration scales with the distance left: reversing from 0.25 with a 400 ms length takes
    // qRound(400 * 0.25) = 100 ms.
    const int ms = qRound(length.ms() * std::abs(target - m_value));
    // Zero distance or zero length makes no animation; setValue still sets completed or dismissed,
    // replacing the forward or reverse status just set.
    if (ms <= 0) {
        setValue(target);
        return;
    }
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    m_animation.setDuration(ms);
    m_animation.start();
}

void RouteAnimation::setStatus(AnimationStatus status)
{
    // Repeated statuses are not emitted again, so listeners see each change once.
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
}

// ---- Route ----

struct Route::ResultState
{
    // complete() takes its own reference to this state, so it stays alive while callbacks run even
    // if one of them destroys the route.
    Completer<RouteResult> completer;
    std::optional<RouteResult> result;
    // Callbacks registered before the result is known; complete() takes them out and runs each
    // once.
    std::vector<std::function<void(const RouteResult &)>> callbacks;
};

Route::Route(QObject *parent)
    : QObject(parent)
    , m_result(std::make_shared<ResultState>())
{}

Route::~Route()
{
    // forget takes this route out of both navigator lists and deletes its widget, so the navigator
    // keeps no pointer to it.
    if (m_navigator)
        m_navigator->forget(this);
    // A route destroyed without being popped counts as dismissed.
    if (!m_result->result) {
        m_result->result = RouteResult::dismissed();
        m_result->completer.safeCompleter(*m_result->result);
    }
}

bool Route::isCurrent() const
{
    return m_navigator && m_navigator->topRoute() == this;
}

QCoro::Task<RouteResult> Route::result() const
{
    return m_result->completer.future();
}

void Route::onResult(std::function<void(const RouteResult &)> callback)
{
    if (m_result->result)
        callback(*m_result->result);
    else
        m_result->callbacks.push_back(std::move(callback));
}

void Route::pop(RouteResult result)
{
    // A route never pushed, already popped, or whose navigator is gone ignores the request.
    if (isActive())
        m_navigator->popRoute(this, result);
}

void Route::addPopScope(CommonPopScope *scope)
{
    // Duplicates are skipped so a scope's handler runs once per pop attempt.
    if (!m_popScopes.contains(scope))
        m_popScopes.append(scope);
}

void Route::removePopScope(CommonPopScope *scope)
{
    m_popScopes.removeAll(scope);
}

QList<CommonPopScope *> Route::popScopes() const
{
    QList<CommonPopScope *> scopes;
    // Entries of destroyed scopes read null and are left out of the returned list.
    for (const auto &s : m_popScopes) {
        if (s)
            scopes.append(s);
    }
    return scopes;
}

// ---- PageRoute ----

PageRoute::PageRoute(QWidget *page, QObject *parent)
    : Route(parent)
    , m_page(page)
{}

PageRoute::~PageRoute()
{
    // Hides the cover and queues it for deletion if the route goes while its transition still
    // runs.
    endCover();
}

QWidget *PageRoute::createWidget(Navigator *navigator)
{
    // The page becomes a direct child of the navigator, which routeOf and resizeEvent rely on.
    m_page->setParent(navigator);
    m_page->setAutoFillBackground(true);
    return m_page;
}

RouteAnimation *PageRoute::createAnimation()
{
    // The home page of a navigator has nothing to move over.
    if (navigator()->routes().size() < 2)
        return nullptr;
    return new RouteAnimation(timing::kPageTransitionDuration, timing::kPageTransitionDuration);
}

QWidget *PageRoute::pageBelow() const
{
    const QList<Route *> &routes = navigator()->routes();
    // indexOf gives -1 once popRoute has taken this route off m_routes.
    const qsizetype at = routes.indexOf(const_cast<PageRoute *>(this));
    // Below a page that left the stack lies what is on top now.
    Route *below = at > 0 ? routes[at - 1] : (at < 0 ? navigator()->topRoute() : nullptr);
    return below ? below->widget() : nullptr;
}

void PageRoute::startCover(QWidget *outgoing)
{
    if (!m_cover) {
        // The cover is made once per route and reused if the transition turns around; it ends
        // itself when the animation reaches either end.
        m_cover = new SharedAxisCover(navigator(), animation());
        connect(animation(), &RouteAnimation::statusChanged, m_cover, [this](AnimationStatus s) {
            if (s == AnimationStatus::completed || s == AnimationStatus::dismissed)
                endCover();
        });
    }
    // The cover is given this page and the one it moves over, then raised above the route widgets.
    m_cover->capture(widget(), outgoing);
    m_cover->show();
    m_cover->raise();
}

void PageRoute::endCover()
{
    if (m_cover) {
        m_cover->hide();
        // deleteLater because endCover can run from the animation's statusChanged signal delivered
        // to the cover itself.
        m_cover->deleteLater();
        m_cover = nullptr;
    }
}

void PageRoute::didPush()
{
    // A page without an animation, the home page, appears at once and needs no cover.
    if (!animation())
        return;
    if (!navigator()->isVisible()) {
        // Nobody would see it move.
        animation()->setValue(1.0);
        return;
    }
    // push calls forward() right after didPush, so the cover is in place before the first frame
    // moves.
    startCover(pageBelow());
}

void PageRoute::didPop(const RouteResult &)
{
    // The navigator reverses the animation only while it is on screen.
    if (animation() && animation()->value() > 0 && widget() && navigator()->isVisible())
        startCover(pageBelow());
}

// ---- Navigator ----

Navigator::Navigator(QWidget *parent)
    : QWidget(parent)
{
    // Strong focus lets the navigator itself receive Escape and Back in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
}

Navigator::~Navigator()
{
    // Routes still pushed end as dismissed; their widgets are children and go with us.
    const QList<Route *> all = m_routes + m_leaving;
    m_routes.clear();
    m_leaving.clear();
    for (Route *r : all) {
        r->m_navigator = nullptr;
        delete r;
    }
    // Removed routes waiting for their deferred deletion are children too and go once this
    // object is half gone: they must not call back into it.
    for (Route *r : findChildren<Route *>(Qt::FindDirectChildrenOnly))
        r->m_navigator = nullptr;
}

Navigator *Navigator::of(const QWidget *widget)
{
    // Starts at the widget itself, so a Navigator passed in returns itself.
    for (auto *w = const_cast<QWidget *>(widget); w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<Navigator *>(w))
            return nav;
    }
    return nullptr;
}

Route *Navigator::routeOf(const QWidget *widget) const
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // Stops at the ancestor that is a direct child of this navigator, the widget a route
        // created, then looks for it among active and leaving routes.
        if (w->parentWidget() == this) {
            for (Route *r : m_routes + m_leaving) {
                if (r->widget() == w)
                    return r;
            }
            return nullptr;
        }
    }
    return nullptr;
}

bool Navigator::popOf(const QWidget *widget, RouteResult result)
{
    Navigator *nav = of(widget);
    Route *route = nav ? nav->routeOf(widget) : nullptr;
    // Leaving routes are found but are no longer active, so a page closing itself twice gets false
    // the second time.
    if (!route || !route->isActive())
        return false;
    route->pop(std::move(result));
    return true;
}

Route *Navigator::push(Route *route)
{
    // The route is deleted with the navigator; its m_navigator is cleared there first.
    route->setParent(this);
    route->m_navigator = this;
    m_routes.append(route);
    // createWidget runs after the route is in m_routes, so it and createAnimation can read their
    // position in routes().
    QWidget *w = route->createWidget(this);
    route->m_widget = w;
    w->setGeometry(rect());
    w->show();
    w->raise();
    // Leaving routes stay above while they animate out.
    for (Route *leaving : m_leaving) {
        if (leaving->widget())
            leaving->widget()->raise();
    }
    route->m_animation = route->createAnimation();
    if (RouteAnimation *a = route->m_animation) {
        // Parented to the route, the animation is deleted with it.
        a->setParent(route);
        connect(a, &RouteAnimation::statusChanged, this, [this](AnimationStatus s) {
            // updateVisibility counts an opaque route as covering only once its transition has
            // completed.
            if (s == AnimationStatus::completed)
                updateVisibility();
        });
    }
    route->didPush();
    // If didPush already set the value to 1, forward has zero distance and reaches completed at
    // once.
    if (route->m_animation)
        route->m_animation->forward();
    updateVisibility();
    focusTop();
    emit routesChanged();
    return route;
}

QCoro::Task<RouteResult> Navigator::pushPage(QWidget *page)
{
    // The PageRoute has no parent until push makes the navigator its parent.
    Route *route = push(new PageRoute(page));
    return route->result();
}

Route *Navigator::topRoute() const
{
    return m_routes.isEmpty() ? nullptr : m_routes.last();
}

void Navigator::pop(RouteResult result)
{
    if (canPop())
        popRoute(m_routes.last(), result);
}

bool Navigator::maybePop()
{
    Route *top = topRoute();
    if (!top)
        return false;
    // Scopes are asked on the home route too: that is how the home page's back action runs.
    const QList<CommonPopScope *> scopes = top->popScopes();
    if (!scopes.isEmpty()) {
        // Refused: each scope decides on its own, in the order they were placed. A callback may
        // remove a later scope (or its whole page), so each one is checked before it is asked.
        QList<QPointer<CommonPopScope>> guarded;
        // Wrapping in QPointer lets a destroyed scope be skipped instead of called.
        for (CommonPopScope *scope : scopes)
            guarded.append(scope);
        for (const QPointer<CommonPopScope> &scope : guarded) {
            if (scope)
                scope->handlePopAttempt();
        }
        return false;
    }
    // With only the home route and no scope, the attempt does nothing.
    if (!canPop())
        return false;
    popRoute(top, RouteResult::dismissed());
    return true;
}

void Navigator::popRoute(Route *route, const RouteResult &result)
{
    // The home route stays whatever asks for its removal.
    if (!m_routes.contains(route) || route->m_popped || route == m_routes.first())
        return;
    route->m_popped = true;
    m_routes.removeOne(route);
    // In m_leaving the widget is still resized and found by routeOf until finishRemoval.
    m_leaving.append(route);
    // While it animates out the route only shows: the pointer reaches what lies below, so a
    // click right after closing a dialog lands where it is aimed.
    if (QWidget *w = route->widget())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Visibility and focus move before the exit runs, so the route now on top shows and takes
    // focus during the transition.
    updateVisibility();
    focusTop();

    // didPop runs before the check so PageRoute can set up its cover for the reverse run.
    route->didPop(result);
    // A route never shown (value 0), without a widget or in a hidden navigator is removed without
    // animating.
    if (RouteAnimation *a = route->m_animation;
        a && a->value() > 0 && route->widget() && isVisible()) {
        QPointer<Route> guard(route);
        // The QPointer lets the handler skip a route already destroyed when the status arrives.
        connect(a, &RouteAnimation::statusChanged, this, [this, guard](AnimationStatus s) {
            if (guard && s == AnimationStatus::dismissed)
                finishRemoval(guard);
        });
        a->reverse();
    } else {
        finishRemoval(route);
    }

    // The result is delivered right away; the exit transition may still be running.
    complete(route, result);
}

void Navigator::removeRoute(Route *route)
{
    if (!m_routes.contains(route) || route->m_popped || route == m_routes.first())
        return;
    route->m_popped = true;
    m_routes.removeOne(route);
    m_leaving.append(route);
    updateVisibility();
    focusTop();
    // No animation is reversed here; the widget is hidden and queued for deletion at once.
    finishRemoval(route);
    complete(route, RouteResult::dismissed());
}

Route *Navigator::pushNamed(Route *route, const QString &name)
{
    route->setName(name);
    return push(route);
}

Route *Navigator::routeNamed(const QString &name) const
{
    // Searching from the top returns the most recent route when several share a name.
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i)
        if (m_routes[i]->name() == name)
            return m_routes[i];
    return nullptr;
}

void Navigator::popAbove(qsizetype index)
{
    // Nothing happens for the top index or out of range: with [A, B, C], index 2 returns, while
    // index 0 removes B and pops C.
    if (index < 0 || index >= m_routes.size() - 1)
        return;
    Route *top = m_routes.last();
    // Those between go at once; the top one leaves with its transition over the target.
    const QList<Route *> between = m_routes.mid(index + 1, m_routes.size() - index - 2);
    for (Route *route : between)
        removeRoute(route);
    popRoute(top, RouteResult::dismissed());
}

bool Navigator::popToNamed(const QString &name)
{
    Route *target = routeNamed(name);
    if (!target)
        return false;
    popAbove(m_routes.indexOf(target));
    return true;
}

void Navigator::popToFirst()
{
    popAbove(0);
}

void Navigator::forget(Route *route)
{
    // removeOne reports whether the route was still in the active stack; only then is the change
    // announced.
    const bool wasActive = m_routes.removeOne(route);
    m_leaving.removeOne(route);
    if (QWidget *w = route->widget()) {
        w->hide();
        // The widget is a child of the navigator, not of the route, so it is deleted here.
        w->deleteLater();
    }
    if (wasActive) {
        updateVisibility();
        emit routesChanged();
    }
}

void Navigator::complete(Route *route, const RouteResult &result)
{
    // A local reference to the shared state keeps it alive if a popped handler or callback
    // destroys the route.
    auto state = route->m_result;
    state->result = result;
    // The result is stored before the callbacks are taken out, so a callback registering another
    // through onResult has it run at once rather than queued and lost.
    const auto callbacks = std::exchange(state->callbacks, {});
    emit route->popped(result);
    emit routesChanged();
    for (const auto &cb : callbacks)
        cb(result);
    state->completer.safeCompleter(result);
}

void Navigator::finishRemoval(Route *route)
{
    // Only a route still in m_leaving is removed, so a second call does nothing.
    if (!m_leaving.removeOne(route))
        return;
    if (QWidget *w = route->widget()) {
        w->hide();
        w->deleteLater();
    }
    // deleteLater because this can run from inside the route's own animation signal.
    route->deleteLater();
}

void Navigator::updateVisibility()
{
    // Everything below the topmost fully shown opaque route is hidden.
    bool covered = false;
    // Walks from the top down, hiding a route only when one above it is opaque and fully shown:
    // with [A, B, C] and C still animating in, all stay visible; once C completes, A and B are
    // hidden.
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        Route *r = m_routes[i];
        if (QWidget *w = r->widget())
            w->setVisible(!covered);
        const bool shown =
            !r->animation() || r->animation()->status() == AnimationStatus::completed;
        if (r->opaque() && shown)
            covered = true;
    }
}

void Navigator::focusTop()
{
    // Focus moves only when it is not already inside the top widget, so a focused field keeps it.
    if (Route *top = topRoute(); top && top->widget() && isVisible()) {
        QWidget *w = top->widget();
        if (!w->isAncestorOf(QApplication::focusWidget()))
            w->setFocus(Qt::OtherFocusReason);
    }
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Leaving routes are resized too, so their exit transition matches the new size.
    for (Route *r : m_routes + m_leaving) {
        if (QWidget *w = r->widget())
            w->setGeometry(rect());
    }
}

void Navigator::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // The key is accepted even when maybePop refuses, so Escape does not reach parent widgets.
        maybePop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace ovra::ui
