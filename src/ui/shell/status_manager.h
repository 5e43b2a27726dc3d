#pragma once

#include <deque>
#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "state/message_state.h"

class QTimer;
class QWidget;

namespace ovra {

// Queues short status messages and shows them one at a time, each for 3 s. The overlay that
// draws them watches `shown`; it never holds more than one message.
class StatusManager : public QObject
{
    Q_OBJECT

public:
    explicit StatusManager(QObject *parent = nullptr);
    ~StatusManager() override;

    // Queues a message and shows it as soon as nothing else is on screen.
    void message(const QString &text,
                 std::optional<CommonMessageAction> actionState = std::nullopt);

    // The message on screen (at most one).
    const QList<CommonMessage> &shown() const { return m_shown; }
    qsizetype waitingCount() const { return m_waiting.size(); }
    bool isBusy() const { return m_busy; }

    // Takes the message off screen (or out of the queue): a swipe, or its button.
    void cancelMessage(const QString &id);
    // Runs the button of the message on screen with that id: the message goes first.
    void triggerAction(const QString &id);

    // The status layer above a widget (through its parents), none when there is none.
    static StatusManager *of(const QWidget *widget);
    // Makes `manager` the status layer of every widget inside `root` (null removes it).
    static void attach(QWidget *root, StatusManager *manager);

signals:
    void shownChanged();

private:
    void processQueue();
    void removeMessage(const QString &id);

    QList<CommonMessage> m_shown;
    std::deque<CommonMessage> m_waiting;
    QHash<QString, QTimer *> m_timers;
    bool m_busy = false;
};

// Queues a message on the status layer above `widget`; dropped silently when there is none.
void showNotifier(const QWidget *widget, const QString &text,
                  std::optional<CommonMessageAction> actionState = std::nullopt);

} // namespace ovra
