#pragma once

#include <functional>
#include <optional>

#include <QPoint>
#include <QPointer>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace ovra {

// Height of the title-bar strip, in logical pixels.
inline constexpr int kHeaderHeight = 40;

// The program's own title bar for the frameless window: pin, minimise, maximise or restore,
// close. Dragging the strip (past the drag distance) moves the window; a double click maximises
// or restores it.
// Maximised and pinned are read from the window when the header is made and afterwards change
// only through the header itself, so a change made by other means shows at the next press.
class WindowHeader : public QWidget
{
    Q_OBJECT

public:
    // `onClose` runs for the close button (the controller's back-or-exit).
    WindowHeader(QWidget *window, std::function<void()> onClose, QWidget *parent = nullptr);

    bool isMaximized() const { return m_maximized; }
    bool isPinned() const { return m_pinned; }

    QToolButton *pinButton() const { return m_pin; }
    QToolButton *minimizeButton() const { return m_minimize; }
    QToolButton *maximizeButton() const { return m_maximize; }
    QToolButton *closeButton() const { return m_close; }

    void updatePin();
    void updateMaximized();

    // The strip: the scheme's secondary colour at 15 % opacity.
    static QColor stripColor();

signals:
    void maximizedChanged(bool maximized);
    void pinnedChanged(bool pinned);
    // A drag on the strip handed the window to the system to move.
    void moveStarted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void initNotifier();
    void refreshIcons();

    QPointer<QWidget> m_window;
    std::function<void()> m_onClose;
    bool m_maximized = false;
    bool m_pinned = false;
    // Where a left press on the strip began, until it turns into a move or ends.
    std::optional<QPoint> m_pressPos;
    QToolButton *m_pin;
    QToolButton *m_minimize;
    QToolButton *m_maximize;
    QToolButton *m_close;
};

// Reserves the title-bar strip at the top and lays the header over it; the content fills the
// rest of the window.
class WindowHeaderContainer : public QWidget
{
    Q_OBJECT

public:
    WindowHeaderContainer(QWidget *window, std::function<void()> onClose,
                          QWidget *parent = nullptr);

    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    WindowHeader *header() const { return m_header; }

private:
    QVBoxLayout *m_layout;
    WindowHeader *m_header;
    QWidget *m_content = nullptr;
};

} // namespace ovra
