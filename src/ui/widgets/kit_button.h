#pragma once

#include <QAbstractButton>

class QPainter;
class QPainterPath;

// The base of the kit's drawn buttons: a pointing-hand cursor, the hover and press layer over the
// button's shape and the focus ring, shown for keyboard focus only.

namespace ovra::ui {

class KitButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit KitButton(QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }

protected:
    // Whether the hover or press layer shows: hovered or held, and enabled.
    bool showsStateLayer() const { return isEnabled() && (m_hovered || isDown()); }
    // `ink` over `shape`, 8 % while hovered and `pressAlpha` (of 255) while held.
    void paintStateLayer(QPainter &painter, const QPainterPath &shape, const QColor &ink,
                         int pressAlpha = 31) const;
    // The ring along `shape` while the keyboard holds the focus; the primary colour by default.
    void paintFocusRing(QPainter &painter, const QPainterPath &shape,
                        const QColor &color = {}) const;

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};

} // namespace ovra::ui
