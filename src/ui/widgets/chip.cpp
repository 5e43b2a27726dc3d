/*
 * Draws CommonChip, a small outlined button with an optional tinted avatar, a one-line label cut
 * with an ellipsis and, for the delete type, a close glyph at the end; a click or a key runs its
 * callback. The size hint and the painting lay out the same constants from the left edge, so the
 * label fits the width the hint asked for. Two helpers style plain QAbstractButtons through style
 * sheets: a compact filled button whose colours follow the theme, and a borderless icon button.
 */
#include "ui/widgets/chip.h"

#include <cmath>

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/card.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

namespace {
// Lengths in unscaled pixels: the chip is 32 high, with 8 at each edge, 4 on each side of the
// label and 18 for each icon.
constexpr int kChipHeight = 32;
constexpr int kChipLabelPadding = 4;
constexpr int kEdge = 8;
constexpr int kIcon = 18;
} // namespace

// Any type other than action gives the delete text.
QString chipTypeText(ChipType type)
{
    return type == ChipType::action ? QStringLiteral("ChipType.action")
                                    : QStringLiteral("ChipType.delete");
}

CommonChip::CommonChip(LocalText label, std::function<void()> onPressed, ChipType type,
                       std::optional<QIcon> avatar, QWidget *parent)
    : QWidget(parent)
    , m_onPressed(std::move(onPressed))
    , m_type(type)
    , m_avatar(std::move(avatar))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab (a click gives no focus, so no ring lingers after it).
    setFocusPolicy(Qt::TabFocus);
    // The lambda keeps the label, so each language change reads its text again and resizes the
    // chip.
    const auto apply = [this, label = std::move(label)] {
        m_label = label.text();
        setAccessibleName(m_label);
        updateGeometry();
        update();
    };
    apply();
    followLanguageChanges(this, apply);
    // The label font comes from the theme, so a theme change can change the width.
    connect(&theme(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QSize CommonChip::sizeHint() const
{
    // Rounded up: a label a fraction of a pixel wider than its rounded advance would be elided.
    const QFontMetricsF metrics(theme().labelLarge().font);
    // With no avatar and a label advancing 50.3, the width is 8 + 4 + 51 + 4 + 8 = 75; an avatar
    // and the delete control each add 18.
    int w = kEdge + kChipLabelPadding + int(std::ceil(metrics.horizontalAdvance(m_label))) +
            kChipLabelPadding + kEdge;
    if (m_avatar)
        w += kIcon;
    if (m_type == ChipType::delete_)
        w += kIcon;
    return {w, kChipHeight};
}

QRect CommonChip::deleteRect() const
{
    if (m_type != ChipType::delete_)
        return {};
    // An 18-pixel square, 8 from the right edge and centred vertically: in a 32-high chip its top
    // is at 7.
    return {width() - kEdge - kIcon, (height() - kIcon) / 2, kIcon, kIcon};
}

void CommonChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SchemeColors &c = schemeColorsOf(this);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = Qt::transparent;
    // Pressed overrides hover, using alpha 31 instead of 20 of onSurfaceVariant.
    if (m_hovered)
        fill = withAlpha(c.onSurfaceVariant, 20);
    if (m_pressed)
        fill = withAlpha(c.onSurfaceVariant, 31);
    const QPainterPath shape = roundedSuperellipse(box, 8);
    p.fillPath(shape, fill);
    // While the focus ring shows, the outline is 2 wide in primary instead of 1 wide in
    // outlineVariant.
    p.setPen(showsFocusRing(this) ? QPen(c.primary, 2) : QPen(c.outlineVariant, 1));
    p.drawPath(shape);

    // The label starts after the edge, the avatar if any and the label padding, matching sizeHint.
    int x = kEdge;
    if (m_avatar) {
        paintTintedIcon(p, *m_avatar, QRectF(x, (height() - kIcon) / 2.0, kIcon, kIcon), c.primary);
        x += kIcon;
    }
    x += kChipLabelPadding;
    const TextStyle style = theme().labelLarge();
    p.setFont(style.font);
    p.setPen(c.onSurfaceVariant);
    // The label ends 4 before the delete control, or 4 plus the edge before the right side; a
    // negative room is held at 0, so the elided text is empty.
    const int labelRight = m_type == ChipType::delete_ ? deleteRect().left() - kChipLabelPadding
                                                       : width() - kEdge - kChipLabelPadding;
    p.drawText(
        QRect(x, 0, std::max(0, labelRight - x), height()), Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(style.font).elidedText(m_label, Qt::ElideRight, std::max(0, labelRight - x)));
    if (m_type == ChipType::delete_)
        paintGlyph(p, Glyph::close, QRectF(deleteRect()), c.onSurfaceVariant);
}

void CommonChip::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void CommonChip::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void CommonChip::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Delete and Backspace count only for delete chips, and any modifier sends the key on to
    // QWidget.
    const bool press = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter ||
                       (m_type == ChipType::delete_ &&
                        (key == Qt::Key_Delete || key == Qt::Key_Backspace));
    if (!press || event->modifiers() != Qt::NoModifier || !m_onPressed)
        return QWidget::keyPressEvent(event);
    // The copy keeps the callable alive while it runs, even if the member is reassigned or the
    // chip is destroyed during the call.
    const auto callback = m_onPressed;
    callback();
}

void CommonChip::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Any left press marks the chip pressed, whether or not it has a callback.
    m_pressed = true;
    update();
}

void CommonChip::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    update();
    // For a delete chip, the hit area is the 18-pixel control grown by 4 on each side, so 26 by
    // 26; a release anywhere else only clears the press.
    const QPoint at = event->position().toPoint();
    // A delete chip runs its callback from the delete control only.
    const bool hit = m_type == ChipType::delete_ ? deleteRect().adjusted(-4, -4, 4, 4).contains(at)
                                                 : rect().contains(at);
    if (hit && m_onPressed) {
        const auto callback = m_onPressed;
        callback();
    }
}

namespace {

void setMinFilledButtonSheet(QAbstractButton *button)
{
    // The disabled colours are written with HexArgb so their alpha survives; a plain name() would
    // write #RRGGBB and drop it.
    const SchemeColors &c = schemeColorsOf(button);
    // Compact density: the filled button's 40 less 8.
    button->setStyleSheet(
        QStringLiteral("QAbstractButton { background: %1; color: %2; border: none;"
                       " border-radius: 16px; padding: 0px 8px;"
                       " min-height: 32px; max-height: 32px; }"
                       "QAbstractButton:disabled { background: %3; color: %4; }")
            .arg(c.primary.name(), c.onPrimary.name(),
                 withAlpha(c.onSurface, 31).name(QColor::HexArgb),
                 withAlpha(c.onSurface, 97).name(QColor::HexArgb)));
}

} // namespace

void applyMinFilledButtonTheme(QAbstractButton *button)
{
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinFilledButtonSheet(button);
    // The sheet is written on every call, but the property makes the theme connection only once
    // per button; with the button as its context, the connection ends when the button is
    // destroyed.
    if (button->property("ovraMinFilledTheme").toBool())
        return;
    button->setProperty("ovraMinFilledTheme", true);
    // A style sheet is costly to re-apply: the colours follow once a theme blend has ended.
    QObject::connect(&theme(), &Theme::changed, button, [button] {
        if (!theme().isAnimating())
            setMinFilledButtonSheet(button);
    });
}

void applyMinIconButtonTheme(QAbstractButton *button)
{
    // The icon size is scaled once, at the time of this call.
    const int icon = int(std::round(theme().ap(20)));
    button->setIconSize(QSize(icon, icon));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("QAbstractButton { background: transparent; border: none;"
                                         " padding: 0px 4px; }"));
}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_chip.cpp"
