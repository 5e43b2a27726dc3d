/*
 * Implements the program's own title bar: four tool buttons at the right end of a fixed-height
 * strip, wired to the window they control, plus mouse handling that turns a drag into a system
 * move and a double click into maximise or restore. The pinned and maximised flags are cached,
 * read back from the window after updatePin and updateMaximized act on it, and choose the pin and
 * maximise icons. The window is held by QPointer, so each action checks it first and does nothing
 * once it is gone. WindowHeaderContainer stacks the header above one replaceable content widget.
 */
#include "ui/shell/window_header.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "ui/shell/shell_icons.h"
#include "ui/widgets/theme.h"

namespace ovra {
namespace {

// Square buttons as tall as the strip, taking no focus, so a click leaves the keyboard focus on
// the page.
QToolButton *makeButton(QWidget *parent, const QString &name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(kHeaderHeight, kHeaderHeight);
    return button;
}

bool isOnTop(const QWidget *window)
{
    // A null window counts as not pinned.
    return window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

} // namespace

WindowHeader::WindowHeader(QWidget *window, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
    , m_onClose(std::move(onClose))
    , m_pin(makeButton(this, QStringLiteral("pin")))
    , m_minimize(makeButton(this, QStringLiteral("minimize")))
    , m_maximize(makeButton(this, QStringLiteral("maximize")))
    , m_close(makeButton(this, QStringLiteral("close")))
{
    setFixedHeight(kHeaderHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch pushes all four buttons to the right end of the strip.
    row->addStretch(1);
    for (QToolButton *button : {m_pin, m_minimize, m_maximize, m_close})
        row->addWidget(button);

    connect(m_pin, &QToolButton::clicked, this, &WindowHeader::updatePin);
    connect(m_minimize, &QToolButton::clicked, this, [this] {
        if (m_window)
            m_window->showMinimized();
    });
    connect(m_maximize, &QToolButton::clicked, this, &WindowHeader::updateMaximized);
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    // The icons read their colour when drawn; a repaint is all a theme step needs.
    initNotifier();
}

void WindowHeader::initNotifier()
{
    // A null window counts as neither maximised nor pinned.
    m_maximized = m_window && m_window->isMaximized();
    m_pinned = isOnTop(m_window);
    refreshIcons();
}

void WindowHeader::updatePin()
{
    if (!m_window)
        return;
    const bool onTop = isOnTop(m_window);
    const bool visible = m_window->isVisible();
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, !onTop);
    // Changing a flag hides a top-level window; bring it back as it was.
    if (visible)
        m_window->show();
    // Read back from the window rather than assumed from the toggle.
    m_pinned = isOnTop(m_window);
    refreshIcons();
    emit pinnedChanged(m_pinned);
}

void WindowHeader::updateMaximized()
{
    if (!m_window)
        return;
    if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
    // Read back after the show call, as the window reports it, before the signal goes out.
    m_maximized = m_window->isMaximized();
    refreshIcons();
    emit maximizedChanged(m_maximized);
}

void WindowHeader::refreshIcons()
{
    // The lambda reads the theme each time it is called, not once here; it ignores the icon state,
    // so every state gets the same colour.
    const IconColor color = [](QIcon::State) { return ui::theme().colors().onSurface; };
    m_pin->setIcon(shellIcon(m_pinned ? ShellIcon::pin : ShellIcon::pinOutlined, color));
    m_minimize->setIcon(shellIcon(ShellIcon::minimize, color));
    m_maximize->setIcon(shellIcon(m_maximized ? ShellIcon::restore : ShellIcon::maximize, color));
    m_close->setIcon(shellIcon(ShellIcon::close, color));
}

QColor WindowHeader::stripColor()
{
    QColor strip = ui::theme().colors().secondary;
    // Example: 0.15 of full opacity is an alpha of about 38 out of 255.
    strip.setAlphaF(0.15);
    return strip;
}

void WindowHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), stripColor());
}

void WindowHeader::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // The move starts only once the pointer has travelled: a press that stays put may be
        // the first half of a double click.
        m_pressPos = event->globalPosition().toPoint();
        event->accept();
        return;
    }
    // Other buttons get QWidget's default handling.
    QWidget::mousePressEvent(event);
}

void WindowHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressPos) {
        const QPoint travelled = event->globalPosition().toPoint() - *m_pressPos;
        // Example: with a drag distance of 10, a move of 6 right and 4 down (Manhattan length 10)
        // starts the system move, while 6 and 3 does not.
        if (travelled.manhattanLength() >= QApplication::startDragDistance()) {
            // The system takes the pointer from here and may not report the release.
            m_pressPos.reset();
            if (m_window && m_window->windowHandle())
                m_window->windowHandle()->startSystemMove();
            emit moveStarted();
        }
        // Moves during a pending press are taken here, even short of the drag distance.
        event->accept();
        return;
    }
    // Without a pending press the move passes on unhandled.
    QWidget::mouseMoveEvent(event);
}

void WindowHeader::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button ends a pending press; other releases leave it as it is.
    if (event->button() == Qt::LeftButton)
        m_pressPos.reset();
    QWidget::mouseReleaseEvent(event);
}

void WindowHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Drops the pending press so a move after the double click does not start a system move.
        m_pressPos.reset();
        updateMaximized();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

// The header is added first, so it stays at the top above the content.
WindowHeaderContainer::WindowHeaderContainer(QWidget *window, std::function<void()> onClose,
                                             QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_header(new WindowHeader(window, std::move(onClose), this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_header);
}

void WindowHeaderContainer::setContent(QWidget *content)
{
    // The old content leaves the layout at once but is deleted later, so it may be replaced while
    // one of its own calls is still running.
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    // Stretch 1 gives the content all the height the fixed-height header leaves; null leaves only
    // the header.
    if (content)
        m_layout->addWidget(content, 1);
}

} // namespace ovra
