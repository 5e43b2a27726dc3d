/*
 * Holds one child that always fills the box; setActive switches the child's transparency for mouse
 * events, so pointer input passes through it while inactive. The child is held by QPointer and
 * size hints come from it, empty once it is missing or deleted.
 */
#include "ui/widgets/activate_box.h"

namespace ovra::ui {

ActivateBox::ActivateBox(QWidget *child, bool active, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_active(active)
{
    if (m_child)
        m_child->setParent(this);
    // Takes the child's size policy so layouts treat the box as the child.
    setSizePolicy(child ? child->sizePolicy() : sizePolicy());
    setActive(active);
}

void ActivateBox::setActive(bool active)
{
    m_active = active;
    if (m_child)
        m_child->setAttribute(Qt::WA_TransparentForMouseEvents, !active);
}

QSize ActivateBox::sizeHint() const
{
    return m_child ? m_child->sizeHint() : QSize();
}

QSize ActivateBox::minimumSizeHint() const
{
    return m_child ? m_child->minimumSizeHint() : QSize();
}

void ActivateBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The child is stretched over the whole box on every resize.
    if (m_child)
        m_child->setGeometry(rect());
}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_activate_box.cpp"
