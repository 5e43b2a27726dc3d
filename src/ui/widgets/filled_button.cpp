/*
 * Paints the compact app-bar button as a pill whose fill and content colours come from its style
 * and the theme. It sizes itself from its label, or as a 32-pixel square when it holds an icon.
 * The catalogue-text constructor delegates to the plain-text one, then reads the text again after
 * each language change. Icon buttons take their accessible name from the icon. Painting goes in
 * layers: the fill, the state layer, the focus ring, then either the icon or the centred label.
 */
#include "ui/widgets/filled_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {
// Height of every button; icon buttons are this wide too.
constexpr int kHeight = 32;
// Space on each side of the label, so a label 40 wide gives a hint 68 wide.
constexpr int kTextPadding = 14;
} // namespace

FilledButton::FilledButton(const QString &text, Style style, QWidget *parent)
    : KitButton(parent)
    , m_style(style)
{
    // No accessible name of its own: the button's text is read out, whatever text it shows later.
    setText(text);
}

FilledButton::FilledButton(CatalogueText text, Style style, QWidget *parent)
    : FilledButton(catalogueText(text), style, parent)
{
    // The lambda keeps the catalogue entry, not the string, so each language change looks the text
    // up again.
    followLanguageChanges(this, [this, text] { setText(catalogueText(text)); });
}

FilledButton::FilledButton(MaterialIcon icon, Style style, QWidget *parent)
    : KitButton(parent)
    , m_style(style)
    , m_icon(icon)
{
    setAccessibleName(material_icons::name(icon));
}

QSize FilledButton::sizeHint() const
{
    // Once an icon is set it decides the size, even if the button also has a text.
    if (m_icon)
        return {kHeight, kHeight};
    const QFontMetricsF metrics(theme().labelLarge().font);
    // Rounded up before the padding so a fractional advance still fits: 39.2 becomes 40, plus 28
    // gives 68.
    return {int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * kTextPadding, kHeight};
}

void FilledButton::paintEvent(QPaintEvent *)
{
    const SchemeColors &c = theme().colors();
    QColor background = m_style == Style::filled  ? c.primary
                        : m_style == Style::tonal ? c.secondaryContainer
                                                  : QColor(Qt::transparent);
    QColor foreground = m_style == Style::filled  ? c.onPrimary
                        : m_style == Style::tonal ? c.onSecondaryContainer
                                                  : m_foreground.value_or(c.primary);
    // A disabled button uses the same faded on-surface pair for every style, overriding even a
    // colour set with setForeground.
    if (!isEnabled()) {
        background = withAlpha(c.onSurface, 31);
        foreground = withAlpha(c.onSurface, 97);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget, and a radius of half the
    // height rounds both ends fully.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    p.fillPath(shape, background);
    // State layer and focus ring are drawn over the fill but under the content, tinted with the
    // content colour.
    paintStateLayer(p, shape, foreground);
    paintFocusRing(p, shape);
    if (m_icon) {
        // Inset by 6 on each side, so the icon is 20 across in a 32 button; the label is skipped.
        material_icons::paint(p, *m_icon, QRectF(rect()).adjusted(6, 6, -6, -6), foreground);
        return;
    }
    p.setFont(theme().labelLarge().font);
    p.setPen(foreground);
    p.drawText(rect(), Qt::AlignCenter, text());
}

void FilledButton::setMaterialIcon(MaterialIcon icon)
{
    m_icon = icon;
    setAccessibleName(material_icons::name(icon));
    update();
}

void FilledButton::setForeground(std::optional<QColor> color)
{
    m_foreground = std::move(color);
    update();
}

} // namespace ovra::ui

#include "moc_filled_button.cpp"
