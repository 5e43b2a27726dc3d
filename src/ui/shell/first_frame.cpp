#include "ui/shell/first_frame.h"

#include <ctime>

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ovra {
namespace {

// Watches every object's events only until the first frame, then deletes itself.
class FirstFrameFilter final : public QObject
{
public:
    FirstFrameFilter(std::function<bool(const QWidget *)> isWatched, std::function<void()> then)
        : QObject(QCoreApplication::instance())
        , m_isWatched(std::move(isWatched))
        , m_then(std::move(then))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_done || event->type() != QEvent::Expose || !watched->isWindowType())
            return false;
        auto *window = static_cast<QWindow *>(watched);
        if (!window->isExposed())
            return false;
        const QWidgetList widgets = QApplication::topLevelWidgets();
        const auto found = std::find_if(widgets.begin(), widgets.end(), [window](QWidget *w) {
            return w->windowHandle() == window;
        });
        if (found == widgets.end() || !m_isWatched(*found))
            return false;
        // The widget paints and flushes while it handles this event; the callback runs after.
        m_done = true;
        QCoreApplication::instance()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            const auto then = std::move(m_then);
            deleteLater();
            then();
        });
        return false;
    }

private:
    std::function<bool(const QWidget *)> m_isWatched;
    std::function<void()> m_then;
    bool m_done = false;
};

} // namespace

void onFirstFrame(std::function<bool(const QWidget *)> isWatched, std::function<void()> then)
{
    new FirstFrameFilter(std::move(isWatched), std::move(then));
}

void writeFirstFrameMarker()
{
    const QString path = qEnvironmentVariable("OVRA_FIRST_FRAME_FILE");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        // The processor time used so far (all threads) moves much less with the machine's
        // load than the wall clock does.
        file.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\n' +
                   QByteArray::number(1000.0 * double(std::clock()) / CLOCKS_PER_SEC, 'f', 1) +
                   '\n');
}

} // namespace ovra
