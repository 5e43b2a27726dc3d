/*
 * Provides the building blocks of the account forms. AccountFormCard is a scroll area holding a
 * centred card of fixed width that grows with its content. The factory functions make title and
 * subtitle labels that restyle on every Theme::changed. AccountField is an outlined entry with a
 * label, an icon, an error line and an optional visibility toggle. BusyButton shows a spinning arc
 * while busy, and LinkButton wraps long text. The free helpers show snack bars and close a form
 * page. Overloads taking CatalogueText re-resolve their text on language changes, while QString
 * overloads keep the text given.
 */
#include "ui/panel/account_form_kit.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "l10n/app_localizations.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {
// cardWidth returns 400 for a viewport wider than 460, and the viewport width minus 32 otherwise,
// never below 0. For example, 300 gives 268, 460 gives 428 and 461 gives 400.
constexpr int kFormCardWidth = 400;
constexpr int kFormCardWideFrom = 460;
constexpr int kFormCardInset = 32;
// The height of BusyButton's size hints; its minimum size is a 48 by 48 square.
constexpr int kFormButtonHeight = 48;
constexpr int kFormFieldRadius = 8;
} // namespace

// ---------------------------------------------------------------------------------------------

AccountFormCard::AccountFormCard(QWidget *parent)
    : QScrollArea(parent)
    , m_card(new QWidget)
    , m_column(new QVBoxLayout(m_card))
{
    setFrameShape(QFrame::NoFrame);
    // The card is not resized with the viewport; fitCard sets its width and height, and the scroll
    // area centres it horizontally.
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    m_card->setAutoFillBackground(false);
    m_column->setContentsMargins(0, 24, 0, 24);
    m_column->setSpacing(12);
    setWidget(m_card);
    // A message shown under a field makes the card taller, not the fields flatter.
    m_card->installEventFilter(this);
    fitCard();
}

bool AccountFormCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card && event->type() == QEvent::LayoutRequest)
        fitCard();
    return QScrollArea::eventFilter(watched, event);
}

int AccountFormCard::cardWidth(int available)
{
    return available > kFormCardWideFrom ? kFormCardWidth
                                         : std::max(0, available - kFormCardInset);
}

void AccountFormCard::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fitCard();
}

void AccountFormCard::fitCard()
{
    const int width = cardWidth(viewport()->width());
    m_card->setFixedWidth(width);
    // For word-wrapped content, heightForWidth gives the height at this exact width. A box layout
    // returns -1 there when nothing has height-for-width, so the max falls back to the size hint.
    m_card->setFixedHeight(std::max(m_column->heightForWidth(width),
                                    m_column->sizeHint().height()));
}

// ---------------------------------------------------------------------------------------------

QLabel *formTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text, so markup in the given string is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("formTitle"));
    // The style is applied once now and again on every Theme::changed, with the label as the
    // context so the connection ends with it.
    auto style = [label] { theme().text(TextRole::headlineSmall).toBold().applyTo(label); };
    style();
    QObject::connect(&theme(), &Theme::changed, label, style);
    return label;
}

QLabel *formTitle(CatalogueText text, QWidget *parent)
{
    QLabel *label = formTitle(QString(), parent);
    // The label starts empty and gets its text from the catalogue entry through localizeText.
    localizeText(label, text);
    return label;
}

QLabel *formSubtitle(CatalogueText text, QWidget *parent)
{
    // The same as the title overload: an empty subtitle whose text comes from localizeText.
    QLabel *label = formSubtitle(QString(), parent);
    localizeText(label, text);
    return label;
}

QLabel *formSubtitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("formSubtitle"));
    auto style = [label] {
        theme().bodyMedium().withColor(&SchemeColors::onSurfaceVariant).applyTo(label);
    };
    style();
    QObject::connect(&theme(), &Theme::changed, label, style);
    return label;
}

// ---------------------------------------------------------------------------------------------

// The outlined box around the label, the icon, the entry and the eye button.
class AccountField::Frame : public QWidget
{
public:
    Frame(AccountField *field)
        : QWidget(field)
        , m_field(field)
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const SchemeColors &c = theme().colors();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // An error outranks the focus, and the focus outranks the plain outline. Either an error
        // or the focus makes the stroke 2 wide. The frame reads the field's state here, so the
        // field calls update on focus changes and in setError.
        const bool focused = m_field->m_edit->hasFocus();
        const bool failed = !m_field->m_error->text().isEmpty();
        const QColor edge = failed ? c.error : focused ? c.primary : c.outline;
        p.setPen(QPen(edge, focused || failed ? 2 : 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kFormFieldRadius,
                          kFormFieldRadius);
        // The icon is 22 pixels at x 12, centred vertically. The row's left margin of 44 leaves 12
        // + 22 + 10 for it.
        const QRectF icon(12, (height() - 22) / 2.0, 22, 22);
        material_icons::paint(p, m_field->m_icon, icon, failed ? c.error : c.onSurfaceVariant);
    }

private:
    AccountField *m_field;
};

AccountField::AccountField(CatalogueText label, MaterialIcon icon, bool hidden, QWidget *parent)
    : AccountField(catalogueText(label), icon, hidden, parent)
{
    // Remembering the catalogue entry lets retranslate re-resolve the label later; the QString
    // constructor leaves it unset.
    m_labelText = label;
}

AccountField::AccountField(const QString &label, MaterialIcon icon, bool hidden, QWidget *parent)
    : QWidget(parent)
    , m_frame(new Frame(this))
    , m_label(new QLabel(label))
    , m_edit(new QLineEdit)
    , m_error(new QLabel)
    , m_icon(icon)
{
    m_label->setTextFormat(Qt::PlainText);
    m_edit->setFrame(false);
    m_edit->setAccessibleName(label);
    m_edit->installEventFilter(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setVisible(false);
    m_error->setObjectName(QStringLiteral("fieldError"));

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    texts->addWidget(m_label);
    texts->addWidget(m_edit);
    auto *row = new QHBoxLayout(m_frame);
    // Room for the icon the frame paints at the start.
    row->setContentsMargins(44, 6, 6, 6);
    row->setSpacing(4);
    row->addLayout(texts, 1);
    if (hidden) {
        m_toggle = new FilledButton(MaterialIcon::visibilityOff, FilledButton::Style::text);
        // Tab focus only: the toggle can be reached by keyboard, and a mouse click does not take
        // the focus from the entry.
        m_toggle->setFocusPolicy(Qt::TabFocus);
        m_toggle->setObjectName(QStringLiteral("visibilityToggle"));
        m_toggle->setCheckable(true);
        row->addWidget(m_toggle);
        // A click only reports the wish to flip. The echo mode changes when the owner calls
        // setTextHidden, which also resets the checked state the click just toggled.
        connect(m_toggle, &QAbstractButton::clicked, this,
                [this] { emit hideToggled(!m_hidden); });
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_frame);
    column->addWidget(m_error);
    m_error->setContentsMargins(12, 0, 12, 0);
    // Giving focus to the field puts it in the entry.
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, &AccountField::textChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, &AccountField::submitted);
    applyTheme();
    if (hidden)
        setTextHidden(true);
    // retranslate runs on each language change through followLanguageChanges.
    followLanguageChanges(this, [this] { retranslate(); });
}

QString AccountField::text() const
{
    return m_edit->text();
}

void AccountField::setText(const QString &text)
{
    m_edit->setText(text);
}

QString AccountField::label() const
{
    return m_label->text();
}

void AccountField::setLabel(const QString &label)
{
    // Dropping the catalogue entry keeps a later language change from overwriting this plain
    // label.
    m_labelText = nullptr;
    m_label->setText(label);
    m_edit->setAccessibleName(label);
}

void AccountField::retranslate()
{
    // Only a catalogue-sourced label or error is re-read. A plain label set with setLabel stays as
    // it is.
    if (m_labelText) {
        m_label->setText(catalogueText(m_labelText));
        m_edit->setAccessibleName(m_label->text());
    }
    if (m_errorText)
        m_error->setText(catalogueText(m_errorText));
    if (m_toggle)
        m_toggle->setAccessibleName(appLocalizations.show());
}

void AccountField::setTextHidden(bool hidden)
{
    // A field built without the toggle ignores this, so its text can never be masked, and m_hidden
    // stays false.
    if (!m_toggle)
        return;
    m_hidden = hidden;
    m_edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    // A crossed-out eye while hidden, an open one while shown.
    m_toggle->setMaterialIcon(hidden ? MaterialIcon::visibilityOff : MaterialIcon::visibility);
    // Read out as a "Show" toggle, pressed while the text shows (the icon's name is no word).
    const QSignalBlocker block(m_toggle);
    // The blocker keeps the toggled signal quiet while the checked state is matched to the echo
    // mode.
    m_toggle->setChecked(!hidden);
    m_toggle->setAccessibleName(appLocalizations.show());
}

void AccountField::setError(CatalogueText error)
{
    m_errorText = error;
    // A null entry clears and hides the message; a non-null one is kept so retranslate can
    // re-resolve it.
    m_error->setText(error ? catalogueText(error) : QString());
    m_error->setVisible(error != nullptr);
    // The frame repaints so the edge and the icon switch to or from the error colour.
    m_frame->update();
}

QString AccountField::errorText() const
{
    return m_error->text();
}

void AccountField::applyTheme()
{
    const SchemeColors &c = theme().colors();
    theme().bodySmall().withColor(&SchemeColors::onSurfaceVariant).applyTo(m_label);
    theme().bodyLarge().withColor(&SchemeColors::onSurface).applyTo(m_edit);
    theme().bodySmall().withColor(&SchemeColors::error).applyTo(m_error);
    QPalette p = m_edit->palette();
    // A transparent base lets the frame's outline and background show around the entry.
    p.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(p);
    if (m_toggle)
        m_toggle->setForeground(c.onSurfaceVariant);
}

bool AccountField::eventFilter(QObject *watched, QEvent *event)
{
    // Focus changes repaint the frame's edge; the event is not consumed.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_frame->update();
    return QWidget::eventFilter(watched, event);
}

void AccountField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change reapplies the text styles and the toggle's colour.
    if (event->type() == QEvent::PaletteChange)
        applyTheme();
}

// ---------------------------------------------------------------------------------------------

BusyButton::BusyButton(CatalogueText text, std::optional<MaterialIcon> icon, QWidget *parent)
    : BusyButton(catalogueText(text), icon, parent)
{
    // The text and the accessible name are both re-resolved from the same entry on each language
    // change.
    followLanguageChanges(this, [this, text] {
        setText(catalogueText(text));
        setAccessibleName(this->text());
    });
}

BusyButton::BusyButton(const QString &text, std::optional<MaterialIcon> icon, QWidget *parent)
    : KitButton(parent)
    , m_icon(icon)
    , m_turn(new QVariantAnimation(this))
{
    setText(text);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // One full turn of 0 to 360 every 1000 ms, looping without end (-1); each new value repaints
    // the button.
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(1000);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void BusyButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    // Being busy disables the button, so clicks are ignored until setBusy(false).
    setEnabled(!busy);
    if (busy)
        m_turn->start();
    else
        m_turn->stop();
    update();
}

QSize BusyButton::sizeHint() const
{
    const QFontMetrics metrics(theme().labelLarge().font);
    const int icon = m_icon ? 26 : 0;
    // The width is the text advance + 26 for an icon + 48 of padding. For example, 100 pixels of
    // text with an icon give 174 by 48.
    return {metrics.horizontalAdvance(text()) + icon + 48, kFormButtonHeight};
}

QSize BusyButton::minimumSizeHint() const
{
    return {kFormButtonHeight, kFormButtonHeight};
}

void BusyButton::paintEvent(QPaintEvent *)
{
    const SchemeColors &c = theme().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A busy button is disabled but still painted in the primary colours; only a plain disabled
    // one turns grey.
    const bool live = isEnabled() || m_busy;
    // The alphas out of 255: 31 for the disabled fill and 97 for the disabled text and icon.
    const QColor fill = live ? c.primary : withAlpha(c.onSurface, 31);
    const QColor ink = live ? c.onPrimary : withAlpha(c.onSurface, 97);
    QPainterPath shape;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height gives round ends.
    shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.fillPath(shape, fill);
    paintStateLayer(p, shape, ink);
    // On the primary fill the ring is drawn in the text colour, inside the edge.
    QPainterPath ring;
    ring.addRoundedRect(box.adjusted(1, 1, -1, -1), box.height() / 2 - 1, box.height() / 2 - 1);
    paintFocusRing(p, ring, c.onSurface);

    const bool drawLabel = !m_busy || m_keepLabel;
    if (drawLabel) {
        const TextStyle style = theme().labelLarge().toSoftBold();
        const QFontMetrics metrics(style.font);
        const int iconSize = m_icon ? 20 : 0;
        const int gap = m_icon ? 6 : 0;
        // A pixel of slack: the rounded advance may be a fraction short of the drawn text.
        const int textWidth = std::min(metrics.horizontalAdvance(text()) + 2,
                                       width() - 16 - iconSize - gap);
        // The text, the gap and the icon are centred as one group, with the icon drawn to the
        // right of the text.
        const double left = (width() - textWidth - gap - iconSize) / 2.0;
        // A kept label is invisible under the arc but holds its place.
        p.setOpacity(m_busy ? 0.0 : 1.0);
        p.setFont(style.font);
        p.setPen(ink);
        p.drawText(QRectF(left, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   metrics.elidedText(text(), Qt::ElideRight, textWidth));
        if (m_icon)
            material_icons::paint(p, *m_icon,
                                  QRectF(left + textWidth + gap, (height() - iconSize) / 2.0,
                                         iconSize, iconSize),
                                  ink);
        p.setOpacity(1.0);
    }
    if (m_busy) {
        const double side = 24;
        const QRectF arc((width() - side) / 2.0, (height() - side) / 2.0, side, side);
        p.setPen(QPen(c.onPrimary, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt's arc angles are in sixteenths of a degree and run counter-clockwise. Negating the
        // animation value makes the start turn clockwise, and the span of 270 leaves a quarter of
        // the circle open.
        const int start = qRound(-m_turn->currentValue().toDouble() * 16);
        // The 24 pixel box shrinks by 2 on each side, so the arc has a diameter of 20.
        p.drawArc(arc.adjusted(2, 2, -2, -2), start, 270 * 16);
    }
}

// ---------------------------------------------------------------------------------------------

LinkButton::LinkButton(CatalogueText text, std::optional<MaterialIcon> icon, QWidget *parent)
    : LinkButton(catalogueText(text), icon, parent)
{
    followLanguageChanges(this, [this, text] {
        setText(catalogueText(text));
        setAccessibleName(this->text());
    });
}

LinkButton::LinkButton(const QString &text, std::optional<MaterialIcon> icon, QWidget *parent)
    : KitButton(parent)
    , m_icon(icon)
{
    setText(text);
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    // Height-for-width makes layouts call heightForWidth, so wrapped text can make the button
    // taller.
    setSizePolicy(policy);
}

QSize LinkButton::sizeHint() const
{
    const QFontMetrics metrics(theme().labelLarge().font);
    // The advance + 24 for an icon + 24 of padding, at a height of 40.
    return {metrics.horizontalAdvance(text()) + (m_icon ? 24 : 0) + 24, 40};
}

QSize LinkButton::minimumSizeHint() const
{
    // Narrower than the text is fine: the text wraps.
    return {std::min(sizeHint().width(), 120), 40};
}

int LinkButton::textRoom(int width) const
{
    // The text gets the width minus 16 of padding and 24 for an icon, but at least 1. For example,
    // 120 with an icon leaves 80.
    return std::max(1, width - 16 - (m_icon ? 24 : 0));
}

QRect LinkButton::wrappedText(int width) const
{
    const QFontMetrics metrics(theme().labelLarge().font);
    // The box's huge height lets the text wrap without a height limit; only its width binds.
    return metrics.boundingRect(QRect(0, 0, textRoom(width), 1 << 20),
                                Qt::TextWordWrap | Qt::AlignHCenter, text());
}

int LinkButton::heightForWidth(int width) const
{
    const QFontMetrics metrics(theme().labelLarge().font);
    // The same 2 pixel slack that paintEvent uses to decide on a single line, so the size and the
    // drawing agree.
    if (metrics.horizontalAdvance(text()) + 2 <= textRoom(width))
        return 40;
    // Wrapped text gets 16 of padding and never less than 40. For example, three lines of 17
    // pixels give 67.
    return std::max(40, wrappedText(width).height() + 16);
}

void LinkButton::paintEvent(QPaintEvent *)
{
    const SchemeColors &c = theme().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius stops at 20, so a taller wrapped button keeps the corners of a one-line button
    // instead of turning into an oval.
    const double radius = std::min(box.height(), 40.0) / 2;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    paintStateLayer(p, shape, c.primary, 38);
    QPainterPath ring;
    ring.addRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    paintFocusRing(p, ring);
    const QColor ink = isEnabled() ? c.primary : withAlpha(c.onSurface, 97);
    const TextStyle style = theme().labelLarge();
    const QFontMetrics metrics(style.font);
    const int iconSize = m_icon ? 18 : 0;
    const int gap = m_icon ? 6 : 0;
    const bool fits = metrics.horizontalAdvance(text()) + 2 <= textRoom(width());
    // One line: the icon and the text centred together. Longer: the text wraps in the room
    // beside the icon, each line centred.
    const int textWidth =
        fits ? metrics.horizontalAdvance(text()) + 2 : wrappedText(width()).width();
    const double left = (width() - textWidth - gap - iconSize) / 2.0;
    if (m_icon)
        material_icons::paint(p, *m_icon,
                              QRectF(left, (height() - iconSize) / 2.0, iconSize, iconSize), ink);
    p.setFont(style.font);
    p.setPen(ink);
    p.drawText(QRectF(left + iconSize + gap, 0, textWidth, height()),
               Qt::AlignVCenter | (fits ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::TextWordWrap,
               text());
}

// ---------------------------------------------------------------------------------------------

FormErrorText::FormErrorText(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setObjectName(QStringLiteral("formError"));
    setVisible(false);
    auto style = [this] { theme().bodyMedium().withColor(&SchemeColors::error).applyTo(this); };
    style();
    connect(&theme(), &Theme::changed, this, style);
}

void FormErrorText::setMessage(const QString &message)
{
    setText(message);
    // An empty message hides the label, so it takes no room in the layout.
    setVisible(!message.isEmpty());
}

SnackBar *showErrorMessage(QWidget *host, const QString &message)
{
    SnackBar *bar = SnackBar::show(host, message);
    // SnackBar::show may return null, and only a bar that exists is switched to the error tone.
    if (bar)
        bar->setErrorTone(true);
    return bar;
}

SnackBar *showFormMessage(QWidget *host, const QString &message)
{
    return SnackBar::show(host, message);
}

void closeFormPage(QWidget *page, const QString &message)
{
    if (!page)
        return;
    QWidget *host = nullptr;
    // Inside a navigator, the route is popped as dismissed, and the message goes on the navigator,
    // which outlives the page. Otherwise the page is only hidden, and the message goes on its
    // parent, if it has one.
    if (Navigator *navigator = Navigator::of(page)) {
        host = navigator;
        Navigator::popOf(page, RouteResult::dismissed());
    } else {
        host = page->parentWidget();
        page->hide();
    }
    // An empty message shows no snack bar.
    if (host && !message.isEmpty())
        showFormMessage(host, message);
}

} // namespace ovra::ui

#include "moc_account_form_kit.cpp"
