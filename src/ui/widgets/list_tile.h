/*
 * Declares a row widget built from up to four caller-supplied child widgets and the spacing held
 * in Parts. It tracks hover and press state and runs an optional callback when tapped. Two helpers
 * make the labels used for the title and subtitle.
 */
#pragma once

#include <functional>

#include <QMargins>
#include <QWidget>

class QLabel;

namespace ovra::ui {

// A list tile: leading, title over subtitle, trailing; minimum vertical padding 12.
class ListTile : public QWidget
{
    Q_OBJECT

public:
    struct Parts
    {
        QWidget *leading = nullptr;
        QWidget *title = nullptr;
        QWidget *subtitle = nullptr;
        QWidget *trailing = nullptr;
        // QMargins takes left, top, right, bottom, so the default is 16 at the sides and 0 above
        // and below.
        QMargins padding{16, 0, 16, 0};
        int horizontalTitleGap = 16;
        int minVerticalPadding = 12;
        int minHeight = 0;
        bool dense = false;
    };

    ListTile(Parts parts, std::function<void()> onTap, QWidget *parent = nullptr);

    // True only when a callback was given; a default-constructed std::function reads as false.
    bool isTappable() const { return bool(m_onTap); }
    bool isPressed() const { return m_pressed; }
    // As a click does.
    void tap();

    QWidget *leading() const { return m_parts.leading; }
    QWidget *trailing() const { return m_parts.trailing; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Parts m_parts;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    bool m_pressed = false;
};

// Plain text for a row's title or subtitle.
QLabel *listTitle(const QString &text);
QLabel *listSubtitle(const QString &text);

} // namespace ovra::ui
