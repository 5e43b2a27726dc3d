#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "ui/widgets/filled_button.h"
#include "ui/widgets/kit_button.h"
#include "ui/widgets/localized_page.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/theme.h"

class QLineEdit;
class QVariantAnimation;
class QVBoxLayout;

// Small building blocks of the user centre, invitation and card pages.

namespace ovra::ui {
class GlyphView;
}

namespace ovra::ui::account_parts {

// A plain-text label in a role of the type scale that follows theme changes.
QLabel *roleLabel(const QString &text, TextRole role, QWidget *parent = nullptr, bool bold = false,
                  std::function<QColor()> color = {});
// The same for a catalogue text, read again after every language change.
QLabel *roleLabel(CatalogueText text, TextRole role, QWidget *parent = nullptr, bool bold = false,
                  std::function<QColor()> color = {});

// A card with a column of content, 16 pixels inside.
QWidget *sectionCard(QWidget *content);
QVBoxLayout *cardColumn(QWidget *content);

// A tappable row: icon, title, subtitle and an optional trailing glyph; Space and Enter activate
// it.
class EntryRow : public KitButton
{
    Q_OBJECT

public:
    EntryRow(MaterialIcon icon, const QString &title, const QString &subtitle,
             std::optional<MaterialIcon> trailing, QWidget *parent = nullptr);
    // Catalogue texts (no subtitle: nullptr), read again after every language change.
    EntryRow(MaterialIcon icon, CatalogueText title, CatalogueText subtitle,
             std::optional<MaterialIcon> trailing, QWidget *parent = nullptr);
    void setTrailing(std::optional<MaterialIcon> icon);
    void setTitle(const QString &title);
    // Whether a title wider than the row wraps (the default) or keeps its one line, so that the
    // row asks for its whole width.
    void setTitleWraps(bool wraps);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    GlyphView *m_trailing;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
};

// A filled or tonal button that shows a small progress indicator in place of itself while busy.
class BusyButton : public FilledButton
{
    Q_OBJECT

public:
    BusyButton(const QString &text, bool filled, QWidget *parent = nullptr);
    // A catalogue text, read again (with the accessible name) after every language change.
    BusyButton(CatalogueText text, bool filled, QWidget *parent = nullptr);
    void setBusy(bool busy);
    void setAvailable(bool available);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply();

    QWidget *m_spinner;
    bool m_busy = false;
    bool m_available = true;
};

// A page's column of cards: 16 pixels from the sides and the top, 24 from the bottom.
QVBoxLayout *pageColumn(QWidget *content, int spacing);

// Opens and closes `body` by growing and shrinking its height from the top (200 ms, ease-out).
// Takes the body's place in its parent's layout and holds it at its full height, showing only
// the part that fits, so nothing inside is squeezed while the height changes. At rest it is
// hidden, or as high as the body needs.
class HeightReveal : public QWidget
{
    Q_OBJECT

public:
    explicit HeightReveal(QWidget *body);

    void setOpen(bool open);
    void toggle() { setOpen(!m_open); }
    bool isOpen() const { return m_open; }
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int bodyHeight(int width) const;
    void settle();

    QWidget *m_body;
    QVariantAnimation *m_animation;
    // The height shown while the animation runs; -1 at rest.
    int m_shown = -1;
    bool m_open = false;
};

// Makes `header` open and close `body` (hidden at first), its trailing arrow showing which;
// with `animated` the body's height grows and shrinks (see HeightReveal).
void makeExpanding(EntryRow *header, QWidget *body, bool animated = false);

// A one-line text field in the theme's colours; its placeholder, also its accessible name,
// follows the language.
QLineEdit *textField(LocalText placeholder, QWidget *parent = nullptr);
// Runs `submit` on a click of `button` and on Enter in `field`, the latter only while the button
// can be pressed (a second Enter during the work starts nothing).
void submitFrom(QLineEdit *field, BusyButton *button, std::function<void()> submit);

// Shows the message as a snack bar over the page.
void showPageMessage(QWidget *page, const QString &text);

} // namespace ovra::ui::account_parts
