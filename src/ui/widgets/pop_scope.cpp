/*
 * Implements two back-handling widgets, each placing an optional child in a zero-margin column.
 * CommonPopScope registers with the route of the navigator it sits in when it is shown or
 * reparented, and leaves it on detach or destruction. On handlePopAttempt it awaits its callback
 * and pops that route with a dismissed result if the answer is true. SystemBackBlock raises a
 * shared flag when it is built and lowers it when it is destroyed. Each change lands one
 * event-loop turn later and goes to the installed handler.
 */
#include "ui/widgets/pop_scope.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/widgets/scaffold_navigator.h"

namespace ovra::ui {

namespace {

void placeChild(QWidget *container, QWidget *child)
{
    // Reuses the container's column if it already has one, so a new child is appended below the
    // earlier one.
    auto *layout = qobject_cast<QVBoxLayout *>(container->layout());
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    if (child)
        layout->addWidget(child);
}

SystemBackBlock::Handler &handler()
{
    // Function-local statics shared by every SystemBackBlock, created on first use.
    static SystemBackBlock::Handler h;
    return h;
}

bool &blockedFlag()
{
    static bool blocked = false;
    return blocked;
}

} // namespace

// ---- CommonPopScope ----

CommonPopScope::CommonPopScope(OnPop onPop, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_onPop(std::move(onPop))
{
    setChild(child);
}

CommonPopScope *CommonPopScope::withAnswer(std::function<bool()> onPop, QWidget *child,
                                           QWidget *parent)
{
    // Wraps the immediate answer in a task that returns it, so both constructors share one
    // callback type.
    auto answer = [onPop = std::move(onPop)]() -> QCoro::Task<bool> { co_return onPop(); };
    return new CommonPopScope(std::move(answer), child, parent);
}

CommonPopScope::~CommonPopScope()
{
    if (m_route)
        m_route->removePopScope(this);
}

void CommonPopScope::setChild(QWidget *child)
{
    // Without this, setting the same child again would delete it.
    if (m_child == child)
        return;
    // The old child is deleted on a later event-loop turn, so code still running with it can
    // finish first.
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    placeChild(this, child);
}

void CommonPopScope::attach()
{
    // Registers only once: a scope already in a route, or one detached for good, is left alone.
    if (m_route || m_detached)
        return;
    Navigator *nav = Navigator::of(this);
    // The scope is not inside a navigator yet; the next Show or ParentChange tries again.
    if (!nav)
        return;
    m_route = nav->routeOf(this);
    if (m_route)
        m_route->addPopScope(this);
}

void CommonPopScope::detach()
{
    // Set first and never cleared, so later Show or ParentChange events do not register the scope
    // again.
    m_detached = true;
    if (m_route)
        m_route->removePopScope(this);
    m_route = nullptr;
}

bool CommonPopScope::event(QEvent *event)
{
    // The scope may be created outside the navigator and only later be moved in and shown, so both
    // events try attach before the base handling.
    if (!m_detached && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
        attach();
    return QWidget::event(event);
}

void CommonPopScope::handlePopAttempt()
{
    // The returned task is neither kept nor awaited; any pop happens whenever the callback
    // answers.
    run();
}

QCoro::Task<> CommonPopScope::run()
{
    QPointer<CommonPopScope> self(this);
    if (!m_onPop)
        co_return;
    // The callback may remove this scope while it runs: it runs from a copy that lives in this
    // frame, not from the member that goes with the scope.
    const OnPop onPop = m_onPop;
    QCoro::Task<bool> answerTask = onPop();
    const bool answer = co_await answerTask;
    // The scope may have left its page while the answer was pending.
    if (!answer || !self || !self->m_route || !self->m_route->isActive())
        co_return;
    // Pops the route the scope belongs to with a dismissed result.
    self->m_route->pop(RouteResult::dismissed());
}

// ---- SystemBackBlock ----

SystemBackBlock::SystemBackBlock(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    placeChild(this, child);
    schedule(true);
}

SystemBackBlock::~SystemBackBlock()
{
    schedule(false);
}

void SystemBackBlock::setHandler(Handler h)
{
    handler() = std::move(h);
}

bool SystemBackBlock::isBlocked()
{
    return blockedFlag();
}

void SystemBackBlock::schedule(bool blocked)
{
    // A flag, not a count: the last change wins, one event-loop turn later.
    QTimer::singleShot(0, [blocked] {
        // The timer's lambda captures only the bool, not the block, so the change still lands
        // after the block that scheduled it is gone.
        blockedFlag() = blocked;
        if (const Handler &h = handler())
            h(blocked);
    });
}

} // namespace ovra::ui
