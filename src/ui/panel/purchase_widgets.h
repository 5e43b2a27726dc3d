#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QBoxLayout>
#include <QWidget>

#include "ui/widgets/localized_page.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/theme.h"

class QAbstractButton;
class QLabel;
class QLayout;
class QScrollArea;
class QVBoxLayout;

// Small pieces the purchase pages share: styled plain-text labels, rounded panels, panels the user
// selects, pills with an optional icon, a scrolling column, the loading pane and the bar at the
// foot of a page; and the icon drawn from the icon font that the account pages use too.

namespace ovra::ui {

// A label that shows its text as plain text (panel texts are never rich text), styled by role.
QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent = nullptr);
// The same for a catalogue text, read again after every language change.
QLabel *plainLabel(CatalogueText text, const TextStyle &style, QWidget *parent = nullptr);

// Runs `apply` now and again after every theme change while `widget` lives (for the parts of a
// page that are built once and keep their colours).
void followTheme(QWidget *widget, std::function<void()> apply);
// A plain-text label whose style is read from the theme now and at every theme change.
QLabel *themedLabel(const QString &text, std::function<TextStyle()> style,
                    QWidget *parent = nullptr);
QLabel *themedLabel(CatalogueText text, std::function<TextStyle()> style, QWidget *parent = nullptr);

// A page that rebuilds a part of itself takes the keyboard focus along: the name of the focused
// widget inside `area` before, and focus for its namesake after the rebuild.
QString focusedChildName(const QWidget *area);
void refocusChild(QWidget *area, const QString &name);

// A rounded panel in a surface colour with an optional border; holds a vertical layout.
class RoundedPanel : public QFrame
{
    Q_OBJECT

public:
    explicit RoundedPanel(QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }
    // None: the surface container colour.
    void setFill(std::optional<ThemeColor> fill);
    QColor fill() const;
    void setBorder(std::optional<ThemeColor> border, double width = 1);
    void setRadius(double radius);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QVBoxLayout *m_column = nullptr;
    std::optional<ThemeColor> m_fill;
    std::optional<ThemeColor> m_border;
    double m_borderWidth = 1;
    double m_radius = 14;
};

// A widget the user activates with the pointer (a release inside it) or the keyboard (Space,
// Enter). The release still goes on to the parents, so a pull that began on it ends.
template <typename Base> class Activatable : public Base
{
public:
    explicit Activatable(std::function<void()> onActivate, QWidget *parent = nullptr)
        : Base(parent)
        , m_onActivate(std::move(onActivate))
    {
        this->setCursor(Qt::PointingHandCursor);
        this->setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        Base::mouseReleaseEvent(event);
        if (this->rect().contains(event->position().toPoint()))
            m_onActivate();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
            event->key() == Qt::Key_Enter) {
            m_onActivate();
            return;
        }
        Base::keyPressEvent(event);
    }

private:
    std::function<void()> m_onActivate;
};

// A rounded panel the user selects: a period, a payment method, the balance row.
using SelectablePanel = Activatable<RoundedPanel>;

// A pill: optional icon and a short text on a faint tint, with an optional border.
class Pill : public QWidget
{
    Q_OBJECT

public:
    Pill(const QString &text, std::optional<MaterialIcon> icon, ThemeColor foreground,
         ThemeColor background, std::optional<ThemeColor> border = std::nullopt,
         QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont pillFont() const;

    QString m_text;
    std::optional<MaterialIcon> m_icon;
    ThemeColor m_foreground;
    ThemeColor m_background;
    std::optional<ThemeColor> m_border;
};

// One icon of the icon font at a fixed size; clicks go through it. The colour is a fixed one or
// read from the theme at every paint (so it follows theme changes); without one it is the theme's
// on-surface-variant.
class GlyphView : public QWidget
{
    Q_OBJECT

public:
    GlyphView(MaterialIcon icon, ThemeColor color, int size, QWidget *parent = nullptr);
    GlyphView(MaterialIcon icon, std::function<QColor()> color, int size,
              QWidget *parent = nullptr);
    GlyphView(MaterialIcon icon, int size, QWidget *parent = nullptr);
    void setColor(ThemeColor color);
    void setIcon(MaterialIcon icon);
    MaterialIcon icon() const { return m_icon; }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MaterialIcon m_icon;
    std::function<QColor()> m_color;
    int m_size;
};

// A flow of widgets that wraps to the next line when the width runs out.
class FlowBox : public QWidget
{
    Q_OBJECT

public:
    explicit FlowBox(int spacing = 8, QWidget *parent = nullptr);
    void addWidget(QWidget *widget);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply) const;

    QList<QWidget *> m_items;
    int m_spacing;
};

// A vertically scrolling area without a frame whose content fills its width, with the
// application's thin scroll bar.
QScrollArea *scrollColumn(QWidget *content, QWidget *parent = nullptr);

// Empties a layout that a page rebuilds: its widgets are hidden at once and deleted later (one
// of them may be handling the event that caused the rebuild), inner layouts are emptied too.
void clearRebuiltLayout(QLayout *layout);

// Takes a widget of a page out of its layout: hidden at once and deleted later, as above.
void discardRebuilt(QWidget *widget);

// A run of cards in a page's column, one per key in order, each built from its key. A change
// builds only the cards whose key changed: the others stay as they are, with their focus and
// their hover.
template <class Key> class KeyedCards
{
public:
    using Build = std::function<QWidget *(const Key &key)>;

    // The cards go into `column` from the index `offset` gives on (the items before them stay
    // first).
    KeyedCards(QBoxLayout *column, std::function<int()> offset)
        : m_column(column)
        , m_offset(std::move(offset))
    {
    }

    // Shows one card per key; returns how many it built.
    int show(const std::vector<Key> &keys, const Build &build)
    {
        int built = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i < m_cards.size() && m_cards[i].key == keys[i])
                continue;
            QWidget *card = build(keys[i]);
            ++built;
            if (i < m_cards.size()) {
                delete m_column->replaceWidget(m_cards[i].widget, card);
                discardRebuilt(m_cards[i].widget);
                m_cards[i] = {keys[i], card};
            } else {
                m_column->insertWidget(m_offset() + int(i), card);
                m_cards.push_back({keys[i], card});
            }
        }
        while (m_cards.size() > keys.size()) {
            QWidget *card = m_cards.back().widget;
            m_column->removeWidget(card);
            discardRebuilt(card);
            m_cards.pop_back();
        }
        return built;
    }
    // Shows one card, or none.
    int show(const std::optional<Key> &key, const Build &build)
    {
        return show(key ? std::vector<Key>{*key} : std::vector<Key>{}, build);
    }
    // Takes every card away (the next show builds them all).
    void clear() { show(std::vector<Key>{}, {}); }

    int size() const { return int(m_cards.size()); }
    QWidget *card(int index) const { return m_cards[std::size_t(index)].widget; }

private:
    struct Card
    {
        Key key;
        QWidget *widget;
    };
    QBoxLayout *m_column;
    std::function<int()> m_offset;
    std::vector<Card> m_cards;
};

// The spinner in the middle of an otherwise empty pane, shown while a page loads.
QWidget *loadingPane(QWidget *parent = nullptr);

// The bar at the foot of a purchase page: a column of texts (the amount) beside the action.
struct PageFootBar
{
    RoundedPanel *panel = nullptr;
    QVBoxLayout *texts = nullptr;
};
PageFootBar pageFootBar(QAbstractButton *action);

} // namespace ovra::ui
