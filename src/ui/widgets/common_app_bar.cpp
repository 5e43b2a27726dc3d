/*
 * Lays out a 56-high row of leading widget, title and actions, and paints an optional background
 * behind it. Every setter that changes the row's contents calls rebuild, which empties the row and
 * adds the widgets again. The leading slot holds the caller's widget, or else a back button that
 * the bar creates on first need, when its route can be popped. Background changes go through
 * setBackground, which either sets m_shownBackground at once or runs m_backgroundBlend, whose
 * steps write it for paintEvent. The icon colour is pushed into every IconButton in the row, both
 * when it is set and on each rebuild.
 */
#include "ui/widgets/common_app_bar.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

constexpr int kAppBarHeight = 56;

} // namespace

// ---- CommonAppBar ----

CommonAppBar::CommonAppBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("commonAppBar"));
    // The same 56 is returned as the height in sizeHint, so the layout and the fixed height agree.
    setFixedHeight(kAppBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    // Only 4 on the left here; rebuild adds 4 after a leading widget, or 12 without one, so a bare
    // title starts 16 in.
    m_row->setContentsMargins(4, 0, 0, 0);
    m_row->setSpacing(0);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setTextFormat(Qt::PlainText);
    // An ignored horizontal policy lets a long title be squeezed instead of widening the bar.
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_backgroundBlend = new QVariantAnimation(this);
    connect(m_backgroundBlend, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        // Only steps of a running blend move the shown colour; values reported while the animation
        // is stopped are ignored.
        if (m_backgroundBlend->state() != QAbstractAnimation::Running)
            return;
        m_shownBackground = v.value<QColor>();
        update();
    });
    connect(m_backgroundBlend, &QVariantAnimation::finished, this, [this] {
        // Ends on the requested colour itself, because the blend's end may have been rewritten to
        // an alpha-0 copy of the old hue.
        m_shownBackground = m_background.value_or(QColor(Qt::transparent));
        update();
    });
    // The title font is styled before the first rebuild, and the theme signal restyles it on later
    // changes.
    applyTheme();
    connect(&theme(), &Theme::changed, this, &CommonAppBar::applyTheme);
    rebuild();
}

void CommonAppBar::applyTheme()
{
    theme().titleLarge().applyTo(m_titleLabel);
    update();
}

void CommonAppBar::setTitle(const QString &title)
{
    m_titleLabel->setText(title);
}

QString CommonAppBar::title() const
{
    return m_titleLabel->text();
}

void CommonAppBar::setTitleWidget(QWidget *widget)
{
    if (m_titleWidget == widget)
        return;
    // The old title widget is hidden and taken out of the row, but not deleted; it keeps this bar
    // as its parent.
    if (m_titleWidget) {
        m_titleWidget->hide();
        m_row->removeWidget(m_titleWidget);
    }
    m_titleWidget = widget;
    rebuild();
}

void CommonAppBar::setLeading(QWidget *leading)
{
    if (m_leading == leading)
        return;
    if (m_leading) {
        m_leading->hide();
        m_row->removeWidget(m_leading);
    }
    m_leading = leading;
    rebuild();
}

void CommonAppBar::setAutomaticallyImplyLeading(bool imply)
{
    // rebuild asks again whether a back button is implied.
    m_implyLeading = imply;
    rebuild();
}

void CommonAppBar::setActions(const QList<QWidget *> &actions)
{
    // Actions missing from the new list leave the row: a widget named genActionsGap is deleted,
    // any other is only hidden. Actions kept in both lists are re-added by rebuild.
    for (QWidget *a : m_actions) {
        if (!actions.contains(a)) {
            m_row->removeWidget(a);
            if (a->objectName() == QLatin1String("genActionsGap"))
                a->deleteLater();
            else
                a->hide();
        }
    }
    m_actions = actions;
    rebuild();
}

void CommonAppBar::setCenterTitle(bool center)
{
    m_centerTitle = center;
    rebuild();
}

void CommonAppBar::setBackground(std::optional<QColor> color)
{
    m_background = color;
    // Example: a blend from transparent to opaque red starts at red with alpha 0, so only the
    // alpha moves.
    QColor target = color.value_or(QColor(Qt::transparent));
    QColor from = m_shownBackground;
    // Stopping first lets a new colour interrupt a running blend and start from whatever is shown
    // at that moment.
    m_backgroundBlend->stop();
    // Hidden bars have nothing to show. A background set in answer to a theme change goes with
    // the theme: an immediate change shows it at once, and an animated one already blends every
    // colour, so blending again on each of its steps would only lag behind.
    if (!isVisible() || theme().isAnimating() || theme().isChanging() || from == target) {
        m_shownBackground = target;
        update();
        return;
    }
    // To or from no background: only the alpha moves, not the hue through black.
    if (from.alpha() == 0)
        from = withAlpha(target, 0);
    if (target.alpha() == 0)
        target = withAlpha(from, 0);
    m_backgroundBlend->setStartValue(from);
    m_backgroundBlend->setEndValue(target);
    // At least 1 ms, even when the theme change duration is zero.
    m_backgroundBlend->setDuration(std::max(1, int(timing::kThemeChangeDuration.ms())));
    m_backgroundBlend->start();
}

void CommonAppBar::setIconColor(std::optional<QColor> color)
{
    m_iconColor = color;
    // Only IconButtons take the colour; a none colour is passed on to them as none.
    const auto apply = [&](QWidget *w) {
        if (auto *b = qobject_cast<IconButton *>(w))
            b->setColor(color);
    };
    apply(m_leading);
    apply(m_impliedBack);
    for (QWidget *a : m_actions)
        apply(a);
}

QWidget *CommonAppBar::leading() const
{
    if (m_leading)
        return m_leading;
    // The implied back button counts as leading only while it is not hidden.
    return m_impliedBack && !m_impliedBack->isHidden() ? m_impliedBack.data() : nullptr;
}

bool CommonAppBar::impliesBackButton() const
{
    if (!m_implyLeading || m_leading)
        return false;
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return false;
    Route *route = nav->routeOf(this);
    // The route must be active and must not be the navigator's first route. Example: with routes
    // [home, settings], a bar in settings implies a back button and a bar in home does not.
    return route && !nav->routes().isEmpty() && nav->routes().first() != route && route->isActive();
}

void CommonAppBar::rebuild()
{
    // Deleting the layout items frees only the items; the widgets stay children of the bar and are
    // added again below.
    while (m_row->count() > 0)
        delete m_row->takeAt(0);

    QWidget *lead = m_leading;
    if (!lead && impliesBackButton()) {
        // The back button is created once and reused by later rebuilds.
        if (!m_impliedBack) {
            m_impliedBack = new IconButton(IconGlyph::back, this);
            m_impliedBack->setObjectName(QStringLiteral("impliedBackButton"));
            connect(m_impliedBack, &QAbstractButton::clicked, this, [this] {
                // The navigator is looked up at click time, so the button follows the bar if it
                // moves.
                if (Navigator *nav = Navigator::of(this))
                    nav->maybePop();
            });
        }
        lead = m_impliedBack;
    }
    // Hidden once a caller's leading widget replaces it, or when no back button is implied any
    // more.
    if (m_impliedBack && lead != m_impliedBack)
        m_impliedBack->hide();
    if (lead) {
        lead->setParent(this);
        if (auto *b = qobject_cast<IconButton *>(lead))
            b->setColor(m_iconColor);
        m_row->addWidget(lead, 0, Qt::AlignVCenter);
        lead->show();
        m_row->addSpacing(4);
    } else {
        m_row->addSpacing(12);
    }

    // The title label is hidden while a title widget stands in for it; centring applies only to
    // the label.
    QWidget *titleWidget = m_titleWidget ? m_titleWidget.data() : m_titleLabel;
    m_titleLabel->setVisible(!m_titleWidget);
    m_titleLabel->setAlignment((m_centerTitle ? Qt::AlignHCenter : Qt::AlignLeft) |
                               Qt::AlignVCenter);
    titleWidget->setParent(this);
    // Stretch 1 gives the title all leftover width, which pushes the actions to the right edge.
    m_row->addWidget(titleWidget, 1);
    titleWidget->show();

    for (QWidget *a : m_actions) {
        a->setParent(this);
        if (auto *b = qobject_cast<IconButton *>(a))
            b->setColor(m_iconColor);
        m_row->addWidget(a, 0, Qt::AlignVCenter);
        a->show();
    }
}

QSize CommonAppBar::sizeHint() const
{
    // The layout decides the width; the height is always the fixed 56.
    return {QWidget::sizeHint().width(), kAppBarHeight};
}

void CommonAppBar::paintEvent(QPaintEvent *)
{
    // Nothing is painted while the colour is transparent, so the parent shows through.
    if (m_shownBackground.alpha() == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), m_shownBackground);
}

void CommonAppBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Whether a back button is implied is known only once the bar sits in a route.
    const bool implied = impliesBackButton();
    // isVisibleTo(this) is checked against the bar itself, so it is meaningful while the bar is
    // being shown.
    const bool shown = m_impliedBack && m_impliedBack->isVisibleTo(this);
    if (implied != shown)
        rebuild();
}

} // namespace ovra::ui
