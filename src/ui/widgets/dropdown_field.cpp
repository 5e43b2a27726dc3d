/*
 * Shows a label, the current option's text and a drop-down arrow, and lets the user choose one
 * option from a list of strings. The choice is an index into m_options that is -1 only when the
 * list is empty. setCurrentIndex is the one place that changes it and emits currentIndexChanged,
 * while choose wraps it for user actions and also emits activated. openMenu builds a fresh QMenu
 * with one checkable action per option, and each action's trigger goes back through choose. Hover
 * and focus affect only painting.
 */
#include "ui/widgets/dropdown_field.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/kit_style.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {
// Horizontal padding and arrow size in pixels. sizeHint and paintEvent both use these, so the
// width reserved for text matches what is painted.
constexpr int kPadding = 12;
constexpr int kIcon = 24;
} // namespace

DropdownField::DropdownField(const QString &label, QStringList options, int currentIndex,
                             QWidget *parent)
    : QWidget(parent)
    , m_label(label)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setOptions(std::move(options), currentIndex);
}

void DropdownField::setOptions(QStringList options, int currentIndex)
{
    m_options = std::move(options);
    // An out-of-range index is clamped rather than refused: 5 with three options becomes 2, and -1
    // becomes 0. No signal is emitted here.
    m_current = m_options.isEmpty() ? -1 : std::clamp(currentIndex, 0, int(m_options.size()) - 1);
    setAccessibleDescription(currentText());
    // The size hint depends on how wide the options are, so the layout must ask for it again.
    updateGeometry();
    update();
}

QString DropdownField::currentText() const
{
    return m_current >= 0 ? m_options[m_current] : QString();
}

void DropdownField::setCurrentIndex(int index)
{
    // Repeating the current index emits nothing.
    if (index < 0 || index >= m_options.size() || index == m_current)
        return;
    m_current = index;
    setAccessibleDescription(currentText());
    update();
    emit currentIndexChanged(index);
}

void DropdownField::choose(int index)
{
    if (index < 0 || index >= m_options.size())
        return;
    // activated is emitted even when the index is already current, while currentIndexChanged comes
    // only with a real change.
    setCurrentIndex(index);
    emit activated(index);
}

QMenu *DropdownField::openMenu()
{
    if (m_options.isEmpty())
        return nullptr;
    // Deletion is deferred rather than immediate, so an old menu that is still delivering an event
    // is not freed during the delivery.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    // The list is at least as wide as the field.
    m_menu->setMinimumWidth(width());
    applyMenuLook(m_menu);
    for (int i = 0; i < m_options.size(); ++i) {
        QAction *action = m_menu->addAction(m_options[i]);
        action->setCheckable(true);
        action->setChecked(i == m_current);
        // choose checks the range, so an action left over from a menu built before setOptions
        // shrank the list does nothing.
        connect(action, &QAction::triggered, this, [this, i] { choose(i); });
    }
    if (m_current >= 0)
        m_menu->setActiveAction(m_menu->actions().at(m_current));
    // Pops up in global coordinates at the field's bottom-left corner, just below it.
    m_menu->popup(mapToGlobal(QPoint(0, height())));
    return m_menu;
}

QSize DropdownField::sizeHint() const
{
    const QFontMetricsF value(theme().bodyLarge().font), label(theme().bodySmall().font);
    double widest = label.horizontalAdvance(m_label);
    for (const QString &option : m_options)
        widest = std::max(widest, value.horizontalAdvance(option));
    // The label line and the value line are stacked, with 8 px above and below. For example, a 16
    // px label line and a 24 px value line give 56.
    const int height = int(std::ceil(label.height() + value.height())) + 2 * 8;
    // The width is the widest of the label (small font) and any option (large font), plus both
    // paddings, the icon and an 8 px spacing.
    return {int(std::ceil(widest)) + 2 * kPadding + kIcon + 8, std::max(56, height)};
}

void DropdownField::paintEvent(QPaintEvent *)
{
    const SchemeColors &c = theme().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = hasFocus();
    p.setBrush(m_hovered ? withAlpha(c.onSurface, 10) : QColor(Qt::transparent));
    p.setPen(QPen(focused ? c.primary : c.outline, focused ? 2 : 1));
    // Inset by 1 so the 2 px focus outline is not clipped at the widget's edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);

    // The text area leaves room for the arrow and a 4 px spacing on the right.
    const QRect text = rect().adjusted(kPadding, 8, -(kPadding + kIcon + 4), -8);
    const TextStyle labelStyle = theme().bodySmall();
    const QFontMetricsF labelMetrics(labelStyle.font);
    p.setFont(labelStyle.font);
    p.setPen(focused ? c.primary : c.onSurfaceVariant);
    // Without a label the value takes the middle of the field, level with a neighbour's text.
    const bool labelled = !m_label.isEmpty();
    const QRect labelRect(text.left(), text.top(), text.width(),
                          labelled ? int(labelMetrics.height()) : 0);
    if (labelled)
        p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter, m_label);
    p.setFont(theme().bodyLarge().font);
    p.setPen(isEnabled() ? c.onSurface : withAlpha(c.onSurface, 97));
    // When there is a label, the value fills the space below it down to the text area's bottom.
    const QRect valueRect = labelled ? QRect(text.left(), labelRect.bottom(), text.width(),
                                             text.bottom() - labelRect.bottom())
                                     : text;
    p.drawText(valueRect, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(currentText(), Qt::ElideRight, valueRect.width()));
    material_icons::paint(p, MaterialIcon::arrowDropDown,
                          QRectF(width() - kPadding - kIcon, (height() - kIcon) / 2.0, kIcon, kIcon),
                          c.onSurfaceVariant);
}

void DropdownField::mousePressEvent(QMouseEvent *event)
{
    // A left press takes focus and opens the list, and is not passed on. Other buttons go to the
    // base class.
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        openMenu();
        return;
    }
    QWidget::mousePressEvent(event);
}

void DropdownField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        // At the first or last option choose refuses the out-of-range index, so the choice does
        // not wrap. With no options, Down tries index 0 and is refused as well.
        choose(m_current - 1);
        return;
    case Qt::Key_Down:
        choose(m_current + 1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        openMenu();
        return;
    default:
        // Keys not handled here go to the base class, so the parent can still receive them.
        QWidget::keyPressEvent(event);
    }
}

void DropdownField::enterEvent(QEnterEvent *event)
{
    // The hover flag only changes the background tint.
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void DropdownField::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace ovra::ui

#include "moc_dropdown_field.cpp"
