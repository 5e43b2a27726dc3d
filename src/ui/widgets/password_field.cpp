/*
 * Builds an outlined password field: an optional small label above a frameless line edit, and a
 * checkable icon button that switches the edit between password and normal echo. setTextVisible
 * keeps m_visible, the echo mode, the button's checked state and its icon in step. The button's
 * toggled signal calls it, and the constructor calls it once so the field starts hidden. The
 * widget paints its own outline. An event filter on the edit repaints it on focus changes, since
 * the outline's colour and width follow the edit's focus.
 */
#include "ui/widgets/password_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

PasswordField::PasswordField(const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label))
    , m_edit(new QLineEdit)
    , m_toggle(new FilledButton(MaterialIcon::visibility, FilledButton::Style::text))
{
    // Plain text, so the label string is not read as markup.
    m_label->setTextFormat(Qt::PlainText);
    // An empty label takes no room in the column.
    m_label->setVisible(!label.isEmpty());
    // The edit draws no frame of its own; paintEvent draws the outline around the whole field.
    m_edit->setFrame(false);
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setAccessibleName(label);
    // Lets this widget see the edit's focus changes in eventFilter.
    m_edit->installEventFilter(this);
    m_toggle->setCheckable(true);
    // Tab focus only, so clicking the toggle leaves keyboard focus in the edit.
    m_toggle->setFocusPolicy(Qt::TabFocus);
    m_toggle->setAccessibleDescription(label);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 4, 6);
    column->setSpacing(0);
    column->addWidget(m_label);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_edit, 1);
    row->addWidget(m_toggle);
    column->addLayout(row);
    // Focus given to the field goes to the edit.
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, &PasswordField::textChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, &PasswordField::submitted);
    connect(m_toggle, &QAbstractButton::toggled, this, &PasswordField::setTextVisible);
    applyTheme();
    // Sets the starting echo mode, icon and accessible name; the toggled connection alone only
    // acts on a change.
    setTextVisible(false);
}

QString PasswordField::text() const
{
    return m_edit->text();
}

void PasswordField::setText(const QString &text)
{
    m_edit->setText(text);
}

void PasswordField::setTextVisible(bool visible)
{
    m_visible = visible;
    m_edit->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    // The blocker stops setChecked from emitting toggled and calling this method again when it is
    // called from outside.
    const QSignalBlocker block(m_toggle);
    m_toggle->setChecked(visible);
    // The icon shows what a press does next.
    m_toggle->setMaterialIcon(visible ? MaterialIcon::visibilityOff : MaterialIcon::visibility);
    // Read out as a "Show" toggle, pressed while the text shows (the icon's name is no word).
    m_toggle->setAccessibleName(appLocalizations.show());
}

QSize PasswordField::sizeHint() const
{
    // The preferred width is fixed; the height comes from the label and the row layout.
    return {240, QWidget::sizeHint().height()};
}

void PasswordField::applyTheme()
{
    const SchemeColors &c = theme().colors();
    theme().bodySmall().withColor(&SchemeColors::onSurfaceVariant).applyTo(m_label);
    theme().bodyLarge().withColor(&SchemeColors::onSurface).applyTo(m_edit);
    QPalette p = m_edit->palette();
    // A transparent base keeps the edit from painting a box inside the outline.
    p.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(p);
    m_toggle->setForeground(c.onSurfaceVariant);
}

void PasswordField::paintEvent(QPaintEvent *)
{
    const SchemeColors &c = theme().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_edit->hasFocus();
    p.setPen(QPen(focused ? c.primary : c.outline, focused ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    // Inset by one pixel so the 2-pixel focused pen stays inside the widget's rect.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
}

void PasswordField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change re-reads the theme colours for the label, the text and the toggle.
    if (event->type() == QEvent::PaletteChange)
        applyTheme();
}

bool PasswordField::eventFilter(QObject *watched, QEvent *event)
{
    // Focus entering or leaving the edit changes the outline painted here; the event still goes on
    // to the base handling.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace ovra::ui

#include "moc_password_field.cpp"
