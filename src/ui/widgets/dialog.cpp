/*
 * Builds and shows modal dialogs. TextButton is a pill-shaped text action. CommonDialog stacks a
 * title, a scrolling content area and a row of actions on a rounded surface, and sizes the content
 * from the view it is shown in. DialogRoute puts a dialog into a navigator overlay, centres it
 * there and animates it in and out. showCommonDialog pushes such a route, showCommonDialogAsync
 * awaits its result, and showMessageDialog builds a text dialog on top of them that resolves to
 * true or false.
 */
#include "ui/widgets/dialog.h"

#include <algorithm>

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/scroll.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

namespace {

// Corner radius of the dialog surface, in pixels.
constexpr int kDialogRadius = 28;
// The content area is never wider or taller than these, and kWindowInset is taken off the view
// size before that cap applies.
constexpr int kContentMaxWidth = 300;
constexpr int kContentMaxHeight = 500;
constexpr int kWindowInset = 40;
// Content padding (left, top, right, bottom) used when the caller passes none.
constexpr QMargins kDefaultContentPadding{24, 16, 24, 24};

} // namespace

// ---- TextButton ----

TextButton::TextButton(LocalText text, QWidget *parent)
    : KitButton(parent)
{
    localizeText(this, std::move(text));
}

// The label's width plus 24 px, at least 64 wide; its height plus 16 px, at least 40 high.
QSize TextButton::sizeHint() const
{
    const QFontMetrics fm(theme().labelLarge().font);
    return {std::max(64, fm.horizontalAdvance(text()) + 24), std::max(40, fm.height() + 16)};
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SchemeColors &c = theme().colors();
    // A disabled button draws its text in onSurface at alpha 97 of 255.
    const QColor fg = isEnabled() ? c.primary : withAlpha(c.onSurface, 97);
    QPainterPath shape;
    // Radius half the height gives a pill; the focus ring below is the same shape inset by one
    // pixel.
    shape.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    paintStateLayer(p, shape, c.primary);
    QPainterPath ring;
    ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), height() / 2.0 - 1,
                        height() / 2.0 - 1);
    paintFocusRing(p, ring);
    TextStyle style = theme().labelLarge();
    p.setFont(style.font);
    p.setPen(fg);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- CommonDialog ----

CommonDialog::CommonDialog(LocalText title, QWidget *child, QList<QWidget *> actions,
                           std::optional<QMargins> padding, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    localizeText(m_title, std::move(title));
    m_title->setWordWrap(true);
    // Title text starts 24 px in from the top, left and right edges; the content row adds its own
    // padding below.
    m_title->setContentsMargins(24, 24, 24, 0);
    layout->addWidget(m_title);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    BaseScrollBehavior::apply(m_scroll);
    // Both the scroll area and its viewport leave their background unpainted, so the rounded
    // surface from paintEvent shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    if (child) {
        m_scroll->setWidget(child);
        // The scroll area fills its widget's background; the dialog's surface shows through.
        child->setAutoFillBackground(false);
        // The filter watches for LayoutRequest, so the content area resizes when the child asks
        // for a new size.
        child->installEventFilter(this);
    }
    auto *contentRow = new QHBoxLayout;
    contentRow->setContentsMargins(padding.value_or(kDefaultContentPadding));
    contentRow->addWidget(m_scroll);
    // The scroll area has a fixed width, and the stretch pushes any width left over to the end of
    // the row.
    contentRow->addStretch(1);
    layout->addLayout(contentRow);

    if (!actions.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(24, 0, 24, 24);
        row->setSpacing(8);
        // Actions sit at the end, unless one asks to take the width that is left.
        const bool oneExpands = std::any_of(actions.begin(), actions.end(), [](QWidget *a) {
            // A widget counts as expanding if its horizontal policy carries ExpandFlag (Expanding
            // or MinimumExpanding).
            return a->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
        });
        if (!oneExpands)
            row->addStretch(1);
        for (QWidget *a : actions)
            row->addWidget(a, a->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag ? 1 : 0);
        layout->addLayout(row);
    }
    applyTheme();
    connect(&theme(), &Theme::changed, this, &CommonDialog::applyTheme);
    // A starting view that yields the largest content box, 300 by 500, until a route passes its
    // real area.
    setViewSize(QSize(kContentMaxWidth + kWindowInset, kContentMaxHeight + kWindowInset));
}

QString CommonDialog::title() const
{
    return m_title->text();
}

// Reapplies the title style and gives the child's WindowText the onSurfaceVariant colour, then
// recomputes the content size, because a new font can change the height the child wants.
void CommonDialog::applyTheme()
{
    TextStyle titleStyle = theme().text(TextRole::headlineSmall);
    titleStyle.applyTo(m_title);
    if (m_child) {
        TextStyle body = theme().bodyMedium().withColor(&SchemeColors::onSurfaceVariant);
        QPalette pal = m_child->palette();
        pal.setColor(QPalette::WindowText, body.color);
        m_child->setPalette(pal);
    }
    update();
    updateContentSize();
}

void CommonDialog::setViewSize(const QSize &viewSize)
{
    m_viewSize = viewSize;
    updateContentSize();
}

void CommonDialog::updateContentSize()
{
    // Example: a view 360 wide gives 320, capped to 300; a view 200 wide gives 160. A view 400
    // high allows at most 360.
    const int width = std::clamp(m_viewSize.width() - kWindowInset, 0, kContentMaxWidth);
    const int maxHeight =
        std::max(0, std::min(m_viewSize.height() - kWindowInset, kContentMaxHeight));
    int wanted = 0;
    if (m_child) {
        // The wanted height is tried in this order: the child's own height-for-width, then its
        // layout's, then the larger of its size hints. The child's minimum height is a floor on
        // all three.
        if (m_child->hasHeightForWidth())
            wanted = m_child->heightForWidth(width);
        else if (m_child->layout() && m_child->layout()->hasHeightForWidth())
            wanted = m_child->layout()->totalHeightForWidth(width);
        else
            wanted = std::max(m_child->sizeHint().height(), m_child->minimumSizeHint().height());
        wanted = std::max(wanted, m_child->minimumHeight());
    }
    // The box is as high as the child wants, up to maxHeight. A child wanting 800 with maxHeight
    // 500 gets a 500-high box, and the rest scrolls.
    m_scroll->setFixedSize(width, std::min(std::max(wanted, 0), maxHeight));
    updateGeometry();
}

QSize CommonDialog::sizeHint() const
{
    // The layout's total hint already includes the fixed-size scroll area and the action row.
    return layout()->totalSizeHint();
}

void CommonDialog::close(RouteResult result)
{
    // Resolves this dialog's route with the result, which reaches whoever awaits it.
    Navigator::popOf(this, std::move(result));
}

void CommonDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme().colors().surfaceContainerHigh);
    p.drawRoundedRect(QRectF(rect()), kDialogRadius, kDialogRadius);
}

void CommonDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus is given only on the first show; later shows keep whatever focus the user left.
    if (m_focusGiven)
        return;
    m_focusGiven = true;
    // Once shown in its route (the overlay takes the focus first).
    QTimer::singleShot(0, this, &CommonDialog::focusFirstField);
}

void CommonDialog::focusFirstField()
{
    // A dialog that asks for text is typed into at once, as desktop dialogs are.
    if (!m_child || !isVisible())
        return;
    const auto isTextField = [](const QWidget *w) {
        return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QLineEdit *>(w);
    };
    const QWidget *focused = QApplication::focusWidget();
    // A text field inside the dialog that already has the focus keeps it.
    if (focused && isAncestorOf(focused) && isTextField(focused))
        return;
    // Focus goes to the first child found that is a visible, enabled text field reachable by Tab.
    for (QWidget *w : m_child->findChildren<QWidget *>()) {
        if (isTextField(w) && w->isVisibleTo(this) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

bool CommonDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The content changed its wanted size (a line added, an error shown).
    if (watched == m_child && event->type() == QEvent::LayoutRequest) {
        updateContentSize();
        // Shown in a route: place the dialog again at its new size.
        if (auto *overlay = qobject_cast<ModalOverlay *>(parentWidget()))
            overlay->relayout();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- DialogRoute ----

DialogRoute::DialogRoute(QWidget *dialog, bool filter, QObject *parent)
    : ModalRoute(parent)
    , m_dialog(dialog)
{
    setBarrier(QColor(0, 0, 0, 0x61), true);
    setBarrierSemantics(QStringLiteral("Dismiss"));
    setBlurBackground(filter);
    setDurations(timing::kDialogEnterDuration, timing::kDialogExitDuration);
}

QWidget *DialogRoute::buildContent(QWidget *overlay)
{
    // The dialog is reparented into the overlay. The effect is parented to the dialog, so it is
    // deleted with it.
    m_dialog->setParent(overlay);
    m_effect = new TransformEffect(m_dialog);
    m_dialog->setGraphicsEffect(m_effect);
    m_dialog->show();
    return m_dialog;
}

// value is the route's transition progress, from 0 to 1.
void DialogRoute::layoutContent(const QRect &area, double value)
{
    if (!m_dialog)
        return;
    // A CommonDialog first learns the area's size, so that its sizeHint below already fits the
    // area.
    if (auto *common = qobject_cast<CommonDialog *>(m_dialog.data()))
        common->setViewSize(area.size());
    // The hint is raised to the minimum size, cut to the area and kept at least 1 by 1. Example: a
    // hint of 340 by 600 in a 400 by 500 area gives 340 by 500.
    const QSize size = m_dialog->sizeHint()
                           .expandedTo(m_dialog->minimumSize())
                           .boundedTo(area.size())
                           .expandedTo(QSize(1, 1));
    QRect geometry(QPoint(0, 0), size);
    geometry.moveCenter(area.center());
    m_dialog->setGeometry(geometry);

    const AnimationStatus status = animation() ? animation()->status() : AnimationStatus::completed;
    // On the way out the dialog only fades, at full scale.
    if (status == AnimationStatus::reverse) {
        m_effect->setOpacity(value);
        m_effect->setScale(1, 1, {});
    } else {
        // In: fade over the first 30 %, grow from 80 % along the whole transition.
        m_effect->setOpacity(std::min(1.0, value / 0.3));
        // Example: at value 0.15 the opacity is 0.5, and the scale is 0.8 plus a fifth of the
        // eased progress, about the dialog's centre.
        const double s = 0.8 + 0.2 * curves::easeOut().valueForProgress(value);
        m_effect->setScale(s, s, QPointF(size.width() / 2.0, size.height() / 2.0));
    }
}

DialogRoute *showCommonDialog(QWidget *context, QWidget *dialog, bool filter)
{
    Navigator *nav = Navigator::of(context);
    // With no navigator the dialog can't be shown, so it is deleted later and nullptr is returned.
    if (!nav) {
        dialog->deleteLater();
        return nullptr;
    }
    auto *route = new DialogRoute(dialog, filter);
    nav->push(route);
    return route;
}

QCoro::Task<RouteResult> showCommonDialogAsync(QWidget *context, QWidget *dialog, bool filter)
{
    DialogRoute *route = showCommonDialog(context, dialog, filter);
    // A dialog that could not be shown counts as dismissed.
    if (!route)
        co_return RouteResult::dismissed();
    QCoro::Task<RouteResult> task = route->result();
    RouteResult result = co_await task;
    co_return result;
}

QCoro::Task<DialogResult<bool>> showMessageDialog(QWidget *context, LocalText message,
                                                  LocalText title, LocalText confirmText,
                                                  bool cancelable)
{
    auto *text = new QLabel;
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    theme().labelLarge().applyTo(text);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // 300 wide and at most 200 high, scrolling.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(text);
    text->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setFixedWidth(300);
    // The box takes the height of the text: again for the text of a new language, and for the
    // font of a new text scale.
    const auto fit = [text, scroll, message = std::move(message)] {
        text->setText(message.text());
        const int textHeight =
            text->heightForWidth(300 - scroll->verticalScrollBar()->sizeHint().width());
        scroll->setFixedHeight(std::clamp(textHeight, 1, 200));
    };
    fit();
    // fit runs again whenever the language or the theme changes.
    followLanguageChanges(text, fit);
    QObject::connect(&theme(), &Theme::changed, text, fit);

    QList<QWidget *> actions;
    TextButton *cancel = nullptr;
    if (cancelable) {
        cancel = new TextButton(&AppLocalizations::cancel);
        actions.append(cancel);
    }
    // An empty confirm text or title falls back to the localized "confirm" or "tip" string.
    auto *confirm = new TextButton(confirmText.isEmpty() ? LocalText(&AppLocalizations::confirm)
                                                         : std::move(confirmText));
    actions.append(confirm);
    auto *dialog = new CommonDialog(
        title.isEmpty() ? LocalText(&AppLocalizations::tip) : std::move(title), scroll, actions);
    if (cancel) {
        // The dialog is the context object of these connections, so they end when it is destroyed.
        QObject::connect(cancel, &QAbstractButton::clicked, dialog,
                         [dialog] { dialog->close(RouteResult::of(false)); });
    }
    QObject::connect(confirm, &QAbstractButton::clicked, dialog,
                     [dialog] { dialog->close(RouteResult::of(true)); });

    QCoro::Task<RouteResult> task = showCommonDialogAsync(context, dialog);
    const RouteResult result = co_await task;
    // resultAs turns the route's result into a bool result.
    co_return resultAs<bool>(result);
}

} // namespace ovra::ui
