#pragma once

#include <QGraphicsEffect>
#include <QPointer>
#include <QWidget>

// Greys its content out while disabled (Rec. 709 luma, lightened by 30 of 255, alpha kept).
// The content stays the same live widget, so it keeps its state when the mask is switched on
// or off; input is not blocked (an ActivateBox inside does that).

namespace ovra::ui {

// The colour matrix on one pixel (straight, not premultiplied, alpha).
QRgb greyOut(QRgb pixel);

class GreyscaleEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    explicit GreyscaleEffect(QObject *parent = nullptr)
        : QGraphicsEffect(parent)
    {}

protected:
    void draw(QPainter *painter) override;
};

class DisabledMask : public QWidget
{
    Q_OBJECT

public:
    DisabledMask(QWidget *child, bool disabled, QWidget *parent = nullptr);

    void setDisabledLook(bool disabled);
    bool isDisabledLook() const { return m_disabled; }
    QWidget *child() const { return m_child; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_container;
    QPointer<QWidget> m_child;
    bool m_disabled = false;
};

} // namespace ovra::ui
