#pragma once

#include <functional>
#include <optional>

#include <QIcon>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

// The card nearly every screen uses for a tile, and its header.

namespace ovra::ui {

class IconView;
class TooltipText;

enum class CommonCardType
{
    plain,
    filled,
};

// A header's content.
struct Info
{
    QString label;
    QIcon icon;
};

// A rectangle with rounded-superellipse corners (flatter sides, smoother shoulders than a
// circular arc).
QPainterPath roundedSuperellipse(const QRectF &rect, double radius);
QPainterPath roundedSuperellipse(const QRectF &rect, double topLeft, double topRight,
                                 double bottomRight, double bottomLeft);

class FadeScaleEnterBox;
class InfoHeader;

// A bordered push button holding the content: colours by type and selection, an optional
// header, an overlay over the whole card while selected, and an optional enter animation.
// Without a press handler the card is disabled and reacts to nothing.
struct CommonCardOptions
{
    CommonCardType type = CommonCardType::plain;
    bool selected = false;
    bool enterAnimation = false;
    // Without it the card is disabled.
    std::function<void()> onPressed;
    // Drawn over the whole card while it is selected; the card takes it over.
    QWidget *selectWidget = nullptr;
    std::optional<Info> info;
    // 14 when absent.
    std::optional<double> radius;
    // Replaces the rounded shape (the rows of a rounded group round only some corners).
    std::function<QPainterPath(const QRectF &)> shape;
};

// The interaction states the border follows.
struct CardStates
{
    bool hovered = false;
    bool focused = false;
    bool pressed = false;
};

class CardSurface;

class CommonCard : public QWidget
{
    Q_OBJECT

public:
    using Options = CommonCardOptions;
    using States = CardStates;

    explicit CommonCard(QWidget *child, Options options = {}, QWidget *parent = nullptr);

    QColor getBackgroundColor(const States &states = {}) const;
    QColor getForegroundColor(const States &states = {}) const;
    // No value: no border.
    std::optional<QColor> getBorderSide(const States &states = {}) const;

    void setSelected(bool selected);
    bool isSelected() const { return m_options.selected; }
    CommonCardType type() const { return m_options.type; }
    void setOnPressed(std::function<void()> onPressed);
    bool isPressable() const { return bool(m_options.onPressed); }
    double radius() const { return m_options.radius.value_or(14.0); }
    QPainterPath shapeFor(const QRectF &rect) const;
    QWidget *content() const { return m_child; }
    QWidget *selectWidget() const { return m_options.selectWidget; }
    InfoHeader *header() const { return m_header; }
    FadeScaleEnterBox *enterBox() const { return m_enterBox; }
    // The painted button (hover, focus and press happen there).
    QWidget *surface() const;
    States states() const;

signals:
    void pressed();

private:
    friend class CardSurface;
    void press();

    Options m_options;
    CardSurface *m_surface;
    QWidget *m_child;
    InfoHeader *m_header = nullptr;
    FadeScaleEnterBox *m_enterBox = nullptr;
};

// A header row: the icon, an 8-pixel gap, the label in one line (tooltip when cut), then the
// actions at the end.
class InfoHeader : public QWidget
{
    Q_OBJECT

public:
    InfoHeader(const Info &info, QList<QWidget *> actions = {},
               std::optional<QMargins> padding = std::nullopt, QWidget *parent = nullptr);

    // The padding in force (actions take 8 scaled from its top and bottom).
    QMargins effectivePadding() const { return m_padding; }
    // The box of the actions; none without actions.
    QWidget *actionBox() const { return m_actionBox; }

private:
    // Colours, fonts and scaled lengths of the current theme.
    void applyTheme();

    std::optional<QMargins> m_givenPadding;
    bool m_hasActions = false;
    QMargins m_padding;
    QHBoxLayout *m_row = nullptr;
    IconView *m_icon = nullptr;
    TooltipText *m_label = nullptr;
    QWidget *m_actionBox = nullptr;
};

// The base info padding: 16 scaled by the text scale on every side, scaled once at the first
// read.
QMargins baseInfoEdgeInsets();

} // namespace ovra::ui
