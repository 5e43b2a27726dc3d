#pragma once

#include <QPointer>
#include <QWidget>

// Shows its child; while not active the child is still drawn but takes no pointer input.

namespace ovra::ui {

class ActivateBox : public QWidget
{
    Q_OBJECT

public:
    ActivateBox(QWidget *child, bool active, QWidget *parent = nullptr);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    QWidget *child() const { return m_child; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_child;
    bool m_active;
};

} // namespace ovra::ui
