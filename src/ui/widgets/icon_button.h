#pragma once

#include <optional>

#include <QColor>
#include <QList>

#include "ui/widgets/kit_button.h"
#include "ui/widgets/material_icon.h"

class QPainter;
class QRectF;

namespace ovra::ui {

// The small line icons the page chrome draws itself.
enum class IconGlyph
{
    back,
    backOutlined,
    close,
    search,
    moreVert,
};

// Paints a glyph in the given colour and square.
void paintGlyph(QPainter &painter, IconGlyph glyph, const QRectF &box, const QColor &color);

// A round icon button: the icon `iconSize` across with `padding` around it, plain (no fill) or
// tonal (secondary container), greyed out while disabled. Shows a material icon unless a
// subclass draws its own.
class RoundIconButton : public KitButton
{
    Q_OBJECT

public:
    RoundIconButton(MaterialIcon icon, int iconSize, int padding, QWidget *parent = nullptr);

    std::optional<MaterialIcon> materialIcon() const { return m_icon; }
    // None: the app bar's icon colour (on-surface variant), or on-secondary-container when tonal.
    void setColor(std::optional<QColor> color);
    void setTonal(bool tonal);
    void setIconSize(int size);
    // Padding around the icon; the button is the icon plus twice this.
    void setPadding(int padding);

    QSize sizeHint() const override;

protected:
    RoundIconButton(int iconSize, int padding, QWidget *parent);
    void paintEvent(QPaintEvent *event) override;
    virtual void paintIcon(QPainter &painter, const QRectF &box, const QColor &color) const;

private:
    std::optional<MaterialIcon> m_icon;
    std::optional<QColor> m_color;
    int m_iconSize;
    int m_padding;
    bool m_tonal = false;
};

// A round icon button (48 x 48 by default) showing a glyph.
class IconButton : public RoundIconButton
{
    Q_OBJECT

public:
    explicit IconButton(IconGlyph glyph, QWidget *parent = nullptr);

    IconGlyph glyph() const { return m_glyph; }

protected:
    void paintIcon(QPainter &painter, const QRectF &box, const QColor &color) const override;

private:
    IconGlyph m_glyph;
};

// The actions with a blank box `space` wide between each two, then one 8 wide at the end.
// Blank boxes are new widgets with the object name "genActionsGap".
QList<QWidget *> genActions(const QList<QWidget *> &actions, double space = 4);

} // namespace ovra::ui
