#pragma once

#include <functional>

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "ui/widgets/theme.h"

class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

// Small building blocks of the user centre, invitation and card pages.

namespace ovra::ui::account_parts {

// A plain-text label in a role of the type scale that follows theme changes.
QLabel *roleLabel(const QString &text, TextRole role, QWidget *parent = nullptr, bool bold = false,
                  std::function<QColor()> color = {});

// One glyph of the Material icon font by code point, in a colour of the theme.
class GlyphIcon : public QWidget
{
    Q_OBJECT

public:
    GlyphIcon(char16_t code, int size, std::function<QColor()> color = {},
              QWidget *parent = nullptr);
    void setCode(char16_t code);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char16_t m_code;
    int m_size;
    std::function<QColor()> m_color;
};

// Code points used by these pages.
namespace glyph {
inline constexpr char16_t giftCard = 0xe8f6;
inline constexpr char16_t wallet = 0xe850;
inline constexpr char16_t dataUsage = 0xe1af;
inline constexpr char16_t quiz = 0xf04c;
inline constexpr char16_t chat = 0xe0b7;
inline constexpr char16_t publicGlobe = 0xe80b;
inline constexpr char16_t send = 0xe163;
inline constexpr char16_t cloudDownload = 0xe2c0;
inline constexpr char16_t chevronRight = 0xe5cc;
inline constexpr char16_t expandMore = 0xe5cf;
inline constexpr char16_t expandLess = 0xe5ce;
inline constexpr char16_t logout = 0xe9ba;
inline constexpr char16_t info = 0xe88e;
inline constexpr char16_t copy = 0xe14d;
inline constexpr char16_t share = 0xe80d;
inline constexpr char16_t save = 0xe161;
inline constexpr char16_t cloudOff = 0xe2c1;
inline constexpr char16_t redeem = 0xe8b1;
inline constexpr char16_t check = 0xe5ca;
inline constexpr char16_t lock = 0xe897;
} // namespace glyph

// A card with a column of content, 16 pixels inside.
QWidget *sectionCard(QWidget *content);
QVBoxLayout *cardColumn(QWidget *content);

// A tappable row: icon, title, subtitle and a trailing glyph; Space and Enter activate it.
class EntryRow : public QAbstractButton
{
    Q_OBJECT

public:
    EntryRow(char16_t icon, const QString &title, const QString &subtitle, char16_t trailing,
             QWidget *parent = nullptr);
    void setTrailing(char16_t code);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    GlyphIcon *m_trailing;
    bool m_hovered = false;
};

// A button that shows a small progress indicator in place of its text while busy.
class BusyButton : public QWidget
{
    Q_OBJECT

public:
    BusyButton(const QString &text, bool filled, QWidget *parent = nullptr);
    void setBusy(bool busy);
    void setAvailable(bool available);
    QAbstractButton *button() const { return m_button; }

signals:
    void clicked();

private:
    void apply();

    QAbstractButton *m_button;
    QStackedLayout *m_stack;
    bool m_busy = false;
    bool m_available = true;
};

// A page's column of cards: 16 pixels from the sides and the top, 24 from the bottom.
QVBoxLayout *pageColumn(QWidget *content, int spacing);
// The frameless scrolling area a page's column sits in, with the application's thin scroll bar.
QScrollArea *pageScroll(QWidget *content, QWidget *parent = nullptr);

// Makes `header` open and close `body` (hidden at first), its trailing arrow showing which.
void makeExpanding(EntryRow *header, QWidget *body);

// A one-line text field in the theme's colours.
QLineEdit *textField(const QString &placeholder, QWidget *parent = nullptr);

// Shows the message as a snack bar over the page.
void showPageMessage(QWidget *page, const QString &text);

} // namespace ovra::ui::account_parts
