/*
 * Queues status messages and shows them one at a time. message() appends to the waiting deque, and
 * processQueue moves the front one into m_shown and starts a single-shot timer keyed by the
 * message id. When that timer fires, or the message is cancelled, removeMessage drops it, clears
 * the busy flag and calls processQueue again for the next one. of() and attach() find a manager
 * through a widget property, walking up the parent chain.
 */
#include "ui/shell/status_manager.h"

#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include "common/app_log.h"
#include "common/timing.h"

namespace ovra {
namespace {
constexpr const char *kStatusProperty = "_ovra_status_manager";
} // namespace

StatusManager::StatusManager(QObject *parent)
    : QObject(parent)
{}

StatusManager::~StatusManager()
{
    for (QTimer *timer : std::as_const(m_timers))
        delete timer;
    m_timers.clear();
    m_waiting.clear();
}

void StatusManager::message(const QString &text, std::optional<CommonMessageAction> actionState)
{
    m_waiting.push_back(CommonMessage::create(text, std::move(actionState)));
    appLog(QStringLiteral("message: ") + text);
    processQueue();
}

void StatusManager::processQueue()
{
    // The busy flag keeps a second message waiting until removeMessage clears it, so m_shown holds
    // at most one message.
    if (m_busy || m_waiting.empty())
        return;
    m_busy = true;
    CommonMessage next = std::move(m_waiting.front());
    m_waiting.pop_front();
    const QString id = next.id;
    m_shown.append(std::move(next));
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // The lambda captures the id by value, because the message itself has just been moved into
    // m_shown.
    connect(timer, &QTimer::timeout, this, [this, id] { removeMessage(id); });
    m_timers.insert(id, timer);
    timer->start(timing::kStatusMessageDuration.get());
    emit shownChanged();
}

void StatusManager::removeMessage(const QString &id)
{
    // take() removes the entry, so cancelMessage's contains() check fails once a message is gone.
    // deleteLater is used because this may run inside the timer's own timeout.
    if (QTimer *timer = m_timers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
    m_shown.removeIf([&id](const CommonMessage &m) { return m.id == id; });
    // Only shown ids reach this point: timer timeouts and cancelMessage's contains() check both
    // guarantee it. Clearing the flag here is what lets the next waiting message show.
    m_busy = false;
    emit shownChanged();
    processQueue();
}

void StatusManager::cancelMessage(const QString &id)
{
    // A queued message only leaves the deque. The shown one goes through removeMessage, so the
    // next message in line appears.
    std::erase_if(m_waiting, [&id](const CommonMessage &m) { return m.id == id; });
    if (m_timers.contains(id))
        removeMessage(id);
}

void StatusManager::triggerAction(const QString &id)
{
    // The action is copied before cancelMessage, because the message that holds it is erased
    // there. By the time the action runs, the next message may already be on screen.
    ViewCallback<> action;
    for (const CommonMessage &m : std::as_const(m_shown)) {
        if (m.id == id && m.actionState)
            action = m.actionState->action;
    }
    cancelMessage(id);
    if (action)
        action();
}

StatusManager *StatusManager::of(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    // Dialogs are parented to the window they belong to, so the walk crosses window edges.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // The nearest widget carrying the property wins. attach(root, nullptr) stores an invalid
        // QVariant, so the walk carries on to that widget's ancestors.
        const QVariant value = w->property(kStatusProperty);
        if (value.isValid())
            return qobject_cast<StatusManager *>(value.value<QObject *>());
    }
    return nullptr;
}

void StatusManager::attach(QWidget *root, StatusManager *manager)
{
    if (!root)
        return;
    root->setProperty(kStatusProperty,
                      manager ? QVariant::fromValue<QObject *>(manager) : QVariant());
}

void showNotifier(const QWidget *widget, const QString &text,
                  std::optional<CommonMessageAction> actionState)
{
    // With no manager above the widget, the text is not queued.
    if (StatusManager *manager = StatusManager::of(widget))
        manager->message(text, std::move(actionState));
}

} // namespace ovra
