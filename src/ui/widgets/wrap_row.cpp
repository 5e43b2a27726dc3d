#include "ui/widgets/wrap_row.h"

#include <algorithm>

#include <QBoxLayout>
#include <QResizeEvent>

namespace ovra::ui {

namespace {

// The width a widget cannot do without: its own minimum where it sets one, else what it asks
// for as its least (a button without one: its whole label).
int leastWidth(const QWidget *widget)
{
    if (widget->minimumWidth() > 0)
        return widget->minimumWidth();
    const QSize least = widget->minimumSizeHint();
    return least.isValid() ? least.width() : widget->sizeHint().width();
}

int heightAt(const QWidget *widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width)
                                       : widget->sizeHint().height();
}

} // namespace

WrapRow::WrapRow(int spacing, QWidget *parent)
    : QWidget(parent)
    , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    , m_spacing(spacing)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    // The row's least width is that of its widest widget, not the side-by-side one.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapRow::addWidget(QWidget *widget)
{
    m_layout->addWidget(widget);
    m_widgets.append(widget);
    arrange(width());
    updateGeometry();
}

bool WrapRow::isStacked() const
{
    return m_layout->direction() == QBoxLayout::TopToBottom;
}

QList<QWidget *> WrapRow::shown() const
{
    QList<QWidget *> out;
    for (QWidget *widget : m_widgets) {
        if (!widget->isHidden())
            out.append(widget);
    }
    return out;
}

int WrapRow::sideBySideWidth() const
{
    const QList<QWidget *> widgets = shown();
    int width = m_spacing * std::max(0, int(widgets.size()) - 1);
    for (const QWidget *widget : widgets)
        width += leastWidth(widget);
    return width;
}

QSize WrapRow::sizeHint() const
{
    const QList<QWidget *> widgets = shown();
    int width = m_spacing * std::max(0, int(widgets.size()) - 1);
    int height = 0;
    for (const QWidget *widget : widgets) {
        width += widget->sizeHint().width();
        height = std::max(height, widget->sizeHint().height());
    }
    return {width, height};
}

QSize WrapRow::minimumSizeHint() const
{
    // As narrow as the widest widget, as low as the row is laid out now (side by side, or
    // stacked at its width): a layout that knows no height for a width (a button's) still
    // gives the stacked row its height.
    int width = 0;
    for (const QWidget *widget : shown())
        width = std::max(width, leastWidth(widget));
    return {width, heightForWidth(isStacked() ? this->width() : sideBySideWidth())};
}

int WrapRow::heightForWidth(int width) const
{
    const QList<QWidget *> widgets = shown();
    if (widgets.isEmpty())
        return 0;
    if (width >= sideBySideWidth()) {
        const int share = (width - m_spacing * (int(widgets.size()) - 1)) / int(widgets.size());
        int height = 0;
        for (const QWidget *widget : widgets)
            height = std::max(height, heightAt(widget, share));
        return height;
    }
    int height = m_spacing * (int(widgets.size()) - 1);
    for (const QWidget *widget : widgets)
        height += heightAt(widget, width);
    return height;
}

void WrapRow::arrange(int width)
{
    const auto direction =
        width >= sideBySideWidth() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_layout->direction() != direction) {
        m_layout->setDirection(direction);
        updateGeometry();
    }
    // Layouts above may hold on to a height for width they worked out before the row stacked
    // (a button's layout does): the row's least height is set outright.
    const int least = width > 0 ? heightForWidth(width) : 0;
    if (minimumHeight() != least)
        setMinimumHeight(least);
}

bool WrapRow::event(QEvent *event)
{
    // A widget in the row changed its size (a new text, a larger text scale).
    if (event->type() == QEvent::LayoutRequest)
        arrange(width());
    return QWidget::event(event);
}

void WrapRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

} // namespace ovra::ui

#include "moc_wrap_row.cpp"
