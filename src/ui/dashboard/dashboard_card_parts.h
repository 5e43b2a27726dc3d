#pragma once

#include <functional>
#include <optional>

#include <QIcon>
#include <QLabel>
#include <QWidget>

#include "ui/widgets/card.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/theme.h"


// What every dashboard card is made of: a card of fixed height for its rows, the value text
// style, icons from the icon font and a small spinner.

namespace ovra {
class FrameTicker;
}

namespace ovra::ui {

// The one-line value style of the cards: body medium, lighter, one pixel larger.
TextStyle dashboardValueStyle();
// A one-colour icon that takes the colour of the text around it.
QIcon dashboardIcon(MaterialIcon icon);

// A plain label whose style follows the theme; shows its text as plain text.
class StyledLabel : public QLabel
{
    Q_OBJECT

public:
    StyledLabel(const QString &text, std::function<TextStyle()> style, QWidget *parent = nullptr);

private:
    std::function<TextStyle()> m_style;
};

// A dashboard card: a plain card, not selected, without the enter animation, in a box of the
// height of its rows (following the text scale). The content is padded like the header.
class DashboardCard : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        int rows = 1;
        std::optional<Info> info;
        // None: not pressable; cards without an action pass an empty one.
        std::function<void()> onPressed;
        // Padding of the content (none: 16 on every side, the top 0 under a header).
        std::optional<QMargins> padding;
    };

    DashboardCard(QWidget *content, Options options, QWidget *parent = nullptr);

    CommonCard *card() const { return m_card; }
    // What assistive technology announces for the card (at first the header's label).
    void setAccessibleCardName(const QString &name);
    QWidget *content() const { return m_content; }
    int rows() const { return m_rows; }

private:
    void applyHeight();

    int m_rows;
    CommonCard *m_card;
    QWidget *m_content;
};

// A small turning arc in the primary colour.
class SmallSpinner : public QWidget
{
    Q_OBJECT

public:
    explicit SmallSpinner(int size = 16, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    QColor m_color;
    FrameTicker *m_timer;
    int m_step = 0;
};

} // namespace ovra::ui
