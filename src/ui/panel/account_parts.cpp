/*
 * Builds the small widgets of the account pages: themed plain-text labels, cards and page columns,
 * tappable rows, busy buttons, an animated height reveal, text fields and their submit wiring.
 * Labels and fields restyle themselves by running a style lambda once and again on each
 * Theme::changed, and widgets built from catalogue texts reset their texts through
 * followLanguageChanges. EntryRow takes its height from its layout's height-for-width, so a
 * wrapped title gets room for every line. HeightReveal takes a body's place in the parent layout
 * and animates its own height between 0 and the body's height; settle() returns it to rest, where
 * its height is the body's own.
 */
#include "ui/panel/account_parts.h"

#include <algorithm>

#include <QResizeEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "panel/purchase_timing.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/widgets/card.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/snack_bar.h"

namespace ovra::ui::account_parts {

// The style lambda applies the role's text style, then the optional bold and colour on top.
// `color()` is called again on every theme change, so it can return the new scheme's colour. The
// label is the connection's context, so the connection ends when the label is destroyed.
QLabel *roleLabel(const QString &text, TextRole role, QWidget *parent, bool bold,
                  std::function<QColor()> color)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    const auto style = [label, role, bold, color] {
        TextStyle s = theme().text(role);
        if (bold)
            s = s.toBold();
        if (color)
            s = s.withColor(color());
        s.applyTo(label);
    };
    style();
    QObject::connect(&theme(), &Theme::changed, label, style);
    return label;
}

QLabel *roleLabel(CatalogueText text, TextRole role, QWidget *parent, bool bold,
                  std::function<QColor()> color)
{
    // The label starts empty and localizeText fills it from the catalogue text.
    QLabel *label = roleLabel(QString(), role, parent, bold, std::move(color));
    localizeText(label, text);
    return label;
}

QWidget *sectionCard(QWidget *content)
{
    auto *card = new CommonCard(content);
    // Maximum vertical policy keeps the card at its hinted height when the column has spare room.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return card;
}

QVBoxLayout *cardColumn(QWidget *content)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    return column;
}

EntryRow::EntryRow(MaterialIcon icon, const QString &title, const QString &subtitle,
                   std::optional<MaterialIcon> trailing, QWidget *parent)
    : KitButton(parent)
{
    // Narrower than its texts on one line, the texts wrap (a button would keep that width).
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 10, 8, 10);
    row->setSpacing(16);
    row->addWidget(new GlyphView(icon, [] { return theme().colors().primary; }, 24, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = roleLabel(title, TextRole::titleMedium, this);
    m_title = titleLabel;
    // Presses on the texts pass through the labels to the button underneath.
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(titleLabel);
    // With an empty subtitle no label is made and m_subtitle stays null, which the catalogue
    // constructor's language handler checks.
    if (!subtitle.isEmpty()) {
        auto *sub = roleLabel(subtitle, TextRole::bodySmall, this, false,
                              [] { return theme().colors().onSurfaceVariant; });
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(sub);
        m_subtitle = sub;
    }
    row->addLayout(texts, 1);
    // The trailing glyph is created even without a trailing icon (expandMore as a placeholder,
    // hidden), so setTrailing can show it later without changing the layout.
    m_trailing = new GlyphView(trailing.value_or(MaterialIcon::expandMore), 22, this);
    m_trailing->setVisible(trailing.has_value());
    row->addWidget(m_trailing);
}

EntryRow::EntryRow(MaterialIcon icon, CatalogueText title, CatalogueText subtitle,
                   std::optional<MaterialIcon> trailing, QWidget *parent)
    : EntryRow(icon, catalogueText(title), subtitle ? catalogueText(subtitle) : QString(), trailing,
               parent)
{
    // The title and subtitle and the accessible name and description are read again from the
    // catalogue on each language change.
    followLanguageChanges(this, [this, title, subtitle] {
        m_title->setText(catalogueText(title));
        setAccessibleName(m_title->text());
        if (m_subtitle && subtitle) {
            m_subtitle->setText(catalogueText(subtitle));
            setAccessibleDescription(m_subtitle->text());
        }
    });
}

// With the catalogue constructor, the next language change replaces this title with the catalogue
// text.
void EntryRow::setTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

void EntryRow::setTitleWraps(bool wraps)
{
    m_title->setWordWrap(wraps);
    // Wrapping changes the size hint, so the layout must ask again.
    updateGeometry();
}

void EntryRow::setTrailing(std::optional<MaterialIcon> icon)
{
    // With no icon, the glyph only hides and keeps its last icon.
    if (icon)
        m_trailing->setIcon(*icon);
    m_trailing->setVisible(icon.has_value());
}

QSize EntryRow::sizeHint() const
{
    // A title that wraps at the given width needs the height of all its lines.
    QSize hint = layout()->sizeHint();
    // Before the first layout, width() is 0 and the plain layout hint is used. Example: a title
    // that fits 60 pixels of height on one line but wraps to two lines at 300 wide makes
    // totalHeightForWidth(300) larger, and the max takes it.
    if (width() > 0 && layout()->hasHeightForWidth())
        hint.setHeight(std::max(hint.height(), layout()->totalHeightForWidth(width())));
    return hint;
}

QSize EntryRow::minimumSizeHint() const
{
    QSize hint = layout()->totalMinimumSize();
    if (width() > 0 && layout()->hasHeightForWidth())
        hint.setHeight(std::max(hint.height(), layout()->totalHeightForWidth(width())));
    return hint;
}

void EntryRow::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // Another width may wrap the title onto another number of lines.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

// Only the hover and press tint and the focus ring are drawn, both on 12-pixel rounded rectangles;
// the labels and glyphs draw themselves.
void EntryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 12, 12);
    paintStateLayer(painter, shape, theme().colors().onSurface, 30);
    QPainterPath ring;
    // The ring's path is inset by 1 pixel so its stroke stays inside the widget.
    ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    paintFocusRing(painter, ring);
}

BusyButton::BusyButton(const QString &text, bool filled, QWidget *parent)
    : FilledButton(text, filled ? Style::filled : Style::tonal, parent)
    , m_spinner(new CommonCircleLoading(this))
{
    // The spinner is a hidden 24 by 24 child that apply() shows while busy.
    m_spinner->setFixedSize(24, 24);
    m_spinner->hide();
    setMinimumHeight(40);
}

BusyButton::BusyButton(CatalogueText text, bool filled, QWidget *parent)
    : FilledButton(text, filled ? Style::filled : Style::tonal, parent)
    , m_spinner(new CommonCircleLoading(this))
{
    m_spinner->setFixedSize(24, 24);
    m_spinner->hide();
    setMinimumHeight(40);
}

void BusyButton::setBusy(bool busy)
{
    // setBusy and setAvailable only record their flag; apply() combines both.
    m_busy = busy;
    apply();
}

void BusyButton::setAvailable(bool available)
{
    m_available = available;
    apply();
}

void BusyButton::apply()
{
    // The button is enabled only while available and not busy. submitFrom relies on this to drop
    // Enter during the work.
    setEnabled(m_available && !m_busy);
    m_spinner->setVisible(m_busy);
    update();
}

void BusyButton::paintEvent(QPaintEvent *event)
{
    // While busy only the spinner shows, in the button's place.
    if (!m_busy)
        FilledButton::paintEvent(event);
}

void BusyButton::resizeEvent(QResizeEvent *event)
{
    FilledButton::resizeEvent(event);
    // The spinner is re-centred on every resize. Example: on a 200 by 40 button, the 24-pixel
    // spinner goes to (88, 8).
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

QVBoxLayout *pageColumn(QWidget *content, int spacing)
{
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(spacing);
    return column;
}

HeightReveal::HeightReveal(QWidget *body)
    : QWidget(body->parentWidget())
    , m_body(body)
    , m_animation(new QVariantAnimation(this))
{
    // replaceWidget hands back the body's old layout item, which is deleted; the reveal takes the
    // body's slot.
    if (QWidget *parent = body->parentWidget(); parent && parent->layout())
        delete parent->layout()->replaceWidget(body, this);
    body->setParent(this);
    body->move(0, 0);
    body->show();
    // A fixed vertical policy makes the layout use exactly the height from heightForWidth.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_animation->setEasingCurve(curves::easeOut());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Updates that arrive while no run is going are ignored, so m_shown changes only during a
        // run.
        if (m_animation->state() != QAbstractAnimation::Running)
            return;
        m_shown = value.toInt();
        updateGeometry();
    });
    connect(m_animation, &QVariantAnimation::finished, this, &HeightReveal::settle);
    // It starts hidden and closed (m_open false).
    hide();
}

bool HeightReveal::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

int HeightReveal::bodyHeight(int width) const
{
    // A negative heightForWidth falls back to the size hint, and the result never goes below the
    // minimum hint. Example: -1, a hint of 120 and a minimum of 80 give 120.
    const int height = m_body->hasHeightForWidth() ? m_body->heightForWidth(width) : -1;
    return std::max(height >= 0 ? height : m_body->sizeHint().height(),
                    m_body->minimumSizeHint().height());
}

QSize HeightReveal::sizeHint() const
{
    return {m_body->sizeHint().width(), heightForWidth(width())};
}

QSize HeightReveal::minimumSizeHint() const
{
    return {m_body->minimumSizeHint().width(), heightForWidth(width())};
}

int HeightReveal::heightForWidth(int width) const
{
    // m_shown is used during a run; at rest the height is the body's height at this width.
    return m_shown >= 0 ? m_shown : bodyHeight(width);
}

bool HeightReveal::event(QEvent *event)
{
    // The body's content changed: take its new height.
    if (event->type() == QEvent::LayoutRequest) {
        // The body is resized before updateGeometry, so the reveal's new height hint matches the
        // body's content.
        m_body->resize(width(), bodyHeight(width()));
        updateGeometry();
    }
    return QWidget::event(event);
}

void HeightReveal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The body keeps its full height even when the reveal is shorter, so its content is clipped
    // and not squeezed.
    m_body->setGeometry(0, 0, width(), bodyHeight(width()));
}

void HeightReveal::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    // A change during a run starts from the height reached.
    const int from = isVisible() ? height() : 0;
    m_animation->stop();
    // Closing a box that is not shown needs no run: settle() just keeps it hidden.
    if (!open && !isVisible()) {
        settle();
        return;
    }
    // A box never shown yet has no width of its own: take the room its parent's layout gives.
    int room = width();
    if (QWidget *parent = parentWidget(); !isVisible() && parent && parent->layout()) {
        const int inner = parent->layout()->contentsRect().width();
        if (inner > 0)
            room = inner;
    }
    const int full = bodyHeight(room);
    // Example: opening a hidden reveal whose body needs 150 runs from 0 to 150. m_shown is set to
    // 0 before show(), so the first layout gives it no height.
    m_shown = from;
    m_animation->setDuration(timing::kAccountSectionResize.ms());
    m_animation->setStartValue(from);
    m_animation->setEndValue(open ? full : 0);
    updateGeometry();
    show();
    m_animation->start();
}

void HeightReveal::settle()
{
    // Back at rest: visibility follows m_open, and the height comes from the body again.
    m_shown = -1;
    setVisible(m_open);
    updateGeometry();
}

void makeExpanding(EntryRow *header, QWidget *body, bool animated)
{
    // With animation the reveal starts closed and hidden, so the arrow starts at expandMore in
    // both branches.
    header->setTrailing(MaterialIcon::expandMore);
    if (animated) {
        auto *reveal = new HeightReveal(body);
        QObject::connect(header, &QAbstractButton::clicked, reveal, [header, reveal] {
            reveal->toggle();
            // The arrow is read after the toggle, so it shows the new state.
            header->setTrailing(reveal->isOpen() ? MaterialIcon::expandLess : MaterialIcon::expandMore);
        });
        return;
    }
    body->setVisible(false);
    QObject::connect(header, &QAbstractButton::clicked, body, [header, body] {
        body->setVisible(!body->isVisible());
        header->setTrailing(body->isVisible() ? MaterialIcon::expandLess : MaterialIcon::expandMore);
    });
}

QLineEdit *textField(LocalText placeholder, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    const auto name = [field, placeholder] {
        field->setPlaceholderText(placeholder.text());
        field->setAccessibleName(placeholder.text());
    };
    name();
    // An empty placeholder registers no language handler.
    if (!placeholder.isEmpty())
        followLanguageChanges(field, name);
    field->setMinimumHeight(40);
    const auto style = [field] {
        const SchemeColors &c = theme().colors();
        theme().bodyLarge().applyTo(field);
        // The style sheet is rebuilt from the scheme colours on each theme change. The disabled
        // text colour is written with HexArgb because the default name() drops the alpha.
        field->setStyleSheet(QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;"
                                            "border-radius:8px;padding:0 12px;}"
                                            "QLineEdit:focus{border:2px solid %4;}"
                                            "QLineEdit:disabled{color:%5;}")
                                 .arg(c.surfaceContainerHighest.name(), c.onSurface.name(),
                                      c.outline.name(), c.primary.name(),
                                      withAlpha(c.onSurface, 97).name(QColor::HexArgb)));
    };
    style();
    QObject::connect(&theme(), &Theme::changed, field, style);
    return field;
}

void submitFrom(QLineEdit *field, BusyButton *button, std::function<void()> submit)
{
    // A disabled button emits no clicked, so only Enter needs its own check.
    QObject::connect(button, &QAbstractButton::clicked, button, [submit] { submit(); });
    // The button is the context of both connections, so they end when the button is destroyed.
    QObject::connect(field, &QLineEdit::returnPressed, button, [button, submit] {
        if (button->isEnabled())
            submit();
    });
}

void showPageMessage(QWidget *page, const QString &text)
{
    // A null page or an empty text shows nothing.
    if (page && !text.isEmpty())
        SnackBar::show(page, text);
}

} // namespace ovra::ui::account_parts
