#pragma once

#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QList>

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

// A round icon button (48 x 48 by default) showing a glyph.
class IconButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit IconButton(IconGlyph glyph, QWidget *parent = nullptr);

    IconGlyph glyph() const { return m_glyph; }
    // None: the app bar's icon colour (on-surface variant).
    void setColor(std::optional<QColor> color);
    void setIconSize(int size);
    // Padding around the icon; the button is the icon plus twice this.
    void setPadding(int padding);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    IconGlyph m_glyph;
    std::optional<QColor> m_color;
    int m_iconSize = 24;
    int m_padding = 12;
    bool m_hovered = false;
};

// The actions with a blank box `space` wide between each two, then one 8 wide at the end.
// Blank boxes are new widgets with the object name "genActionsGap".
QList<QWidget *> genActions(const QList<QWidget *> &actions, double space = 4);

} // namespace ovra::ui
