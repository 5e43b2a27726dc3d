#include "ui/widgets/popup.h"

#include <algorithm>

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "common/utils.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

constexpr int kMenuRadius = 14;
constexpr int kMinItemWidth = 200;
constexpr int kItemPadding = 16;
constexpr int kLabelFontSize = 15;
constexpr int kIconSize = 19;
const QPointF kAnchorShift(48, -8);

// One menu row: a flat button at least 200 wide with an optional icon and the label.
class MenuRow : public QAbstractButton
{
public:
    MenuRow(const PopupMenuItemData &item, QWidget *parent)
        : QAbstractButton(parent)
        , m_item(item)
    {
        setObjectName(QStringLiteral("popupMenuRow"));
        setText(item.label);
        setEnabled(!item.subItems.isEmpty() || bool(item.onPressed));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The label follows the text scale.
        connect(&theme(), &Theme::changed, this, [this] {
            updateGeometry();
            update();
        });
    }

    const PopupMenuItemData &item() const { return m_item; }

    QFont labelFont() const
    {
        QFont font = theme().bodyMedium().font;
        // Scaled with the text scale, as every text of the application is.
        font.setPixelSize(std::max(1, qRound(kLabelFontSize * theme().textScale())));
        return font;
    }

    QColor rowColor() const
    {
        const QColor c = theme().colors().onSurface;
        return isEnabled() ? c : withAlpha(c, 77);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(labelFont());
        int w = kItemPadding + fm.horizontalAdvance(m_item.label) + 64;
        if (m_item.icon)
            w += kIconSize + 16;
        const int h = kItemPadding * 2 + std::max(fm.height(), m_item.icon ? kIconSize : 0);
        return {std::max(kMinItemWidth, w), h};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor color = rowColor();
        if (isEnabled() && (m_hovered || isDown() || hasFocus()))
            p.fillRect(rect(), withAlpha(theme().colors().onSurface, isDown() ? 31 : 20));
        int x = kItemPadding;
        if (m_item.icon) {
            // The icon takes the row's colour, faded with it when the row is disabled.
            const QRectF iconBox(x, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
            paintTintedIcon(p, *m_item.icon, iconBox, color);
            x += kIconSize + 16;
        }
        p.setFont(labelFont());
        p.setPen(color);
        const QRect textBox(x, 0, std::max(0, width() - x - 64), height());
        const QString shown =
            QFontMetrics(labelFont()).elidedText(m_item.label, Qt::ElideRight, textBox.width());
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
    void enterEvent(QEnterEvent *event) override
    {
        m_hovered = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        m_hovered = false;
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    PopupMenuItemData m_item;
    bool m_hovered = false;
};

// The rows of one level with hairline dividers that take no space.
class RowList : public QWidget
{
public:
    explicit RowList(QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->setSizeConstraint(QLayout::SetMinimumSize);
    }
    QList<MenuRow *> rows;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(theme().colors().outlineVariant, 0));
        for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
            const int y = rows[i]->geometry().bottom();
            p.drawLine(0, y, width(), y);
        }
    }
};

// The menu card's elevation-12 shadow, drawn in the overlay right below the card: the card
// already carries the transition's effect, so its shadow is a sibling that follows the same
// fade, scale and slide.
class PopupShadow : public QWidget
{
public:
    static constexpr int kBlur = 16;
    static constexpr int kOffsetY = 6;

    explicit PopupShadow(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("popupShadow"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    // The card's place in the parent and the transition's state (value along the curve and the
    // slide), as applied to the card.
    void place(const QRect &card, double k, QPointF translation)
    {
        m_card = card;
        m_k = k;
        m_translation = translation;
        // Room for the blur and for the overshoot of the scale (about the top-right corner).
        const int grow = int(std::ceil(std::max(0.0, k - 1.0) * card.width())) + 1;
        const int growY = int(std::ceil(std::max(0.0, k - 1.0) * card.height())) + 1;
        setGeometry(card.adjusted(-kBlur - grow, -kBlur, kBlur, kBlur + kOffsetY + growY));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const double opacity = std::clamp(m_k, 0.0, 1.0);
        if (opacity <= 0 || m_card.isEmpty())
            return;
        if (m_picture.isNull() || m_pictureSize != m_card.size())
            makePicture();
        QPainter p(this);
        p.setOpacity(opacity);
        const QPointF corner = QPointF(m_card.topRight() + QPoint(1, 0)) - QPointF(pos());
        p.translate(m_translation);
        p.translate(corner);
        p.scale(m_k, m_k);
        p.translate(-corner);
        p.drawPixmap(QPointF(m_card.topLeft() - pos()) + QPointF(-kBlur, kOffsetY - kBlur),
                     m_picture);
    }

private:
    void makePicture()
    {
        // Stacked rounded rectangles, each a little larger and as faint: a soft edge that
        // fades over the blur distance. Made once per card size.
        m_pictureSize = m_card.size();
        QPixmap pm(m_pictureSize + QSize(2 * kBlur, 2 * kBlur));
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor shade = theme().colors().shadow;
        shade.setAlpha(4);
        p.setBrush(shade);
        const QRectF card(kBlur, kBlur, m_pictureSize.width(), m_pictureSize.height());
        for (int i = kBlur; i >= 1; --i) {
            const double r = kMenuRadius + i;
            p.drawRoundedRect(card.adjusted(-i, -i, i, i), r, r);
        }
        m_picture = pm;
    }

    QRect m_card;
    double m_k = 0;
    QPointF m_translation;
    QPixmap m_picture;
    QSize m_pictureSize;
};

} // namespace

// ---- the items of one level, sliding to a sub-menu and back ----

class CommonPopupMenu::Items : public QWidget
{
public:
    Items(QList<PopupMenuItemData> items, QWidget *parent)
        : QWidget(parent)
        , m_items(std::move(items))
    {
        m_rows = new RowList(this);
        for (const PopupMenuItemData &item : m_items) {
            auto *row = new MenuRow(item, m_rows);
            m_rows->rows.append(row);
            m_rows->layout()->addWidget(row);
            connect(row, &QAbstractButton::clicked, this, [this, row] { press(row->item()); });
        }
        m_firstEffect = new TransformEffect(m_rows);
        m_rows->setGraphicsEffect(m_firstEffect);
        m_anim.setStartValue(0.0);
        m_anim.setEndValue(1.0);
        connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_t = v.toDouble();
            relayout();
        });
        connect(&m_anim, &QVariantAnimation::finished, this, [this] {
            m_t = m_anim.endValue().toDouble();
            relayout();
        });
        relayout();
    }

    bool showingSub() const { return m_showSub; }
    Items *nested() const { return m_nested; }
    QWidget *backButton() const { return m_back; }
    QList<QWidget *> rowWidgets() const
    {
        QList<QWidget *> out;
        for (MenuRow *r : m_rows->rows)
            out.append(r);
        return out;
    }

    QSize childSize(QWidget *w) const { return w ? w->sizeHint() : QSize(0, 0); }

    QSize sizeHint() const override
    {
        const QSize a = childSize(m_rows);
        const QSize b = childSize(m_sub);
        // The size follows the switch linearly.
        return QSize(qRound(a.width() + (b.width() - a.width()) * m_t),
                     qRound(a.height() + (b.height() - a.height()) * m_t));
    }

    void setShowSub(bool show)
    {
        if (show == m_showSub)
            return;
        m_showSub = show;
        const double target = show ? 1.0 : 0.0;
        m_anim.stop();
        const int ms = qRound(timing::kPopupMenuSlideDuration.ms() * std::abs(target - m_t));
        if (ms <= 0) {
            m_t = target;
            relayout();
            return;
        }
        m_anim.setStartValue(m_t);
        m_anim.setEndValue(target);
        m_anim.setDuration(ms);
        m_anim.start();
    }

private:
    void press(const PopupMenuItemData &item)
    {
        if (!item.subItems.isEmpty()) {
            openSub(item);
            return;
        }
        // Close the popup first, then run the action.
        const std::function<void()> action = item.onPressed;
        Navigator::popOf(this, RouteResult::none());
        if (action)
            action();
    }

    void openSub(const PopupMenuItemData &item)
    {
        delete m_sub;
        m_sub = new QWidget(this);
        m_sub->setObjectName(QStringLiteral("popupSubMenu"));
        auto *column = new QVBoxLayout(m_sub);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->setSizeConstraint(QLayout::SetMinimumSize);
        auto *header = new QHBoxLayout;
        header->setContentsMargins(8, 6, 0, 2);
        header->setSpacing(4);
        const QColor muted = withAlpha(theme().colors().onSurfaceVariant, 204);
        auto *back = new IconButton(IconGlyph::backOutlined, m_sub);
        back->setObjectName(QStringLiteral("popupSubMenuBack"));
        back->setIconSize(18);
        back->setPadding(8);
        back->setColor(muted);
        connect(back, &QAbstractButton::clicked, this, [this] { setShowSub(false); });
        m_back = back;
        header->addWidget(back);
        if (!item.label.isNull()) {
            auto *title = new QLabel(item.label, m_sub);
            title->setTextFormat(Qt::PlainText);
            theme().bodySmall().withColor(muted).applyTo(title);
            header->addWidget(title);
        }
        header->addStretch(1);
        column->addLayout(header);
        m_nested = new Items(item.subItems, m_sub);
        column->addWidget(m_nested);
        m_secondEffect = new TransformEffect(m_sub);
        m_sub->setGraphicsEffect(m_secondEffect);
        m_sub->show();
        setShowSub(true);
        relayout();
    }

    void relayout()
    {
        const double t = m_t;
        const double first = 1.0 - t;
        const double second = curves::easeOut().valueForProgress(t);
        const QSize a = childSize(m_rows);
        m_rows->setGeometry(QRect(QPoint(0, 0), a.expandedTo(QSize(width(), 0))));
        m_firstEffect->setOpacity(first);
        m_firstEffect->setTranslation(QPointF(-t * m_rows->width(), 0));
        const bool top2 = m_showSub;
        m_rows->setAttribute(Qt::WA_TransparentForMouseEvents, top2);
        m_rows->setVisible(t < 1.0);
        if (m_sub) {
            const QSize b = childSize(m_sub);
            m_sub->setGeometry(QRect(QPoint(0, 0), b.expandedTo(QSize(width(), 0))));
            m_secondEffect->setOpacity(second);
            m_secondEffect->setTranslation(QPointF((1.0 - second) * m_sub->width(), 0));
            m_sub->setAttribute(Qt::WA_TransparentForMouseEvents, !top2);
            m_sub->setVisible(t > 0.0);
        }
        updateGeometry();
        if (parentWidget())
            parentWidget()->updateGeometry();
        emitResize();
    }

    void emitResize()
    {
        // Let the popup route lay the card out again at its new size.
        QWidget *w = this;
        while (w && !qobject_cast<CommonPopupMenu *>(w))
            w = w->parentWidget();
        if (w)
            QCoreApplication::postEvent(w, new QEvent(QEvent::LayoutRequest));
    }

    void resizeEvent(QResizeEvent *) override
    {
        if (m_rows)
            m_rows->resize(childSize(m_rows).expandedTo(QSize(width(), 0)));
    }

    QList<PopupMenuItemData> m_items;
    RowList *m_rows = nullptr;
    QPointer<QWidget> m_sub;
    QPointer<Items> m_nested;
    QPointer<QWidget> m_back;
    TransformEffect *m_firstEffect = nullptr;
    TransformEffect *m_secondEffect = nullptr;
    QVariantAnimation m_anim;
    bool m_showSub = false;
    double m_t = 0;
};

// ---- CommonPopupMenu ----

CommonPopupMenu::CommonPopupMenu(QList<PopupMenuItemData> items, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("commonPopupMenu"));
    m_items = new Items(std::move(items), this);
    connect(&theme(), &Theme::changed, this, qOverload<>(&QWidget::update));
}

bool CommonPopupMenu::isShowingSubMenu() const
{
    return m_items->showingSub();
}

QList<QWidget *> CommonPopupMenu::visibleRows() const
{
    const Items *level = m_items;
    while (level->showingSub() && level->nested())
        level = level->nested();
    return level->rowWidgets();
}

QWidget *CommonPopupMenu::subMenuBackButton() const
{
    const Items *level = m_items;
    QWidget *back = nullptr;
    while (level->showingSub() && level->nested()) {
        back = level->backButton();
        level = level->nested();
    }
    return back;
}

QSize CommonPopupMenu::sizeHint() const
{
    return m_items->sizeHint();
}

void CommonPopupMenu::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SchemeColors &c = theme().colors();
    // The shadow is drawn below the card by the popup's route.
    p.setPen(Qt::NoPen);
    p.setBrush(c.surfaceContainer);
    p.drawRoundedRect(QRectF(rect()), kMenuRadius, kMenuRadius);
}

bool CommonPopupMenu::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        m_items->setGeometry(QRect(QPoint(0, 0), m_items->sizeHint()));
        resize(sizeHint());
        if (QWidget *overlay = parentWidget(); qobject_cast<ModalOverlay *>(overlay))
            static_cast<ModalOverlay *>(overlay)->relayout();
    }
    if (event->type() == QEvent::Resize) {
        m_items->setGeometry(rect());
        // Keep the rounded corners clean while rows slide.
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kMenuRadius, kMenuRadius);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    return QWidget::event(event);
}

// ---- placement ----

QPointF OverflowAwareLayout::position(const QSizeF &area, const QSizeF &popup,
                                      const QPointF &offset)
{
    const double maxX = area.width() - 16 - popup.width();
    const double maxY = area.height() - 16 - popup.height();
    const double x = maxX < 0 ? 0 : std::clamp(offset.x() - popup.width(), 0.0, maxX);
    const double y = maxY < 0 ? 0 : std::clamp(offset.y(), 0.0, maxY);
    return {x, y};
}

// ---- CommonPopupRoute ----

CommonPopupRoute::CommonPopupRoute(std::function<QWidget *()> builder, CommonPopupBox *box,
                                   QObject *parent)
    : ModalRoute(parent)
    , m_builder(std::move(builder))
    , m_box(box)
    , m_id(utils().id())
{
    setBarrier(QColor(0, 0, 0, 0), true);
    setDurations(timing::kPopupTransitionDuration, timing::kPopupTransitionDuration);
    if (box) {
        connect(box, &CommonPopupBox::anchorChanged, this, [this] {
            if (ModalOverlay *o = overlay())
                o->relayout();
        });
    }
}

QPointF CommonPopupRoute::layoutOffset() const
{
    return (m_box ? m_box->anchor() : QPointF()) + kAnchorShift;
}

QWidget *CommonPopupRoute::buildContent(QWidget *overlay)
{
    m_popup = m_builder ? m_builder() : new QWidget;
    if (qobject_cast<CommonPopupMenu *>(m_popup.data()))
        m_shadow = new PopupShadow(overlay);
    m_popup->setParent(overlay);
    m_effect = new TransformEffect(m_popup);
    m_popup->setGraphicsEffect(m_effect);
    m_popup->show();
    return m_popup;
}

void CommonPopupRoute::layoutContent(const QRect &area, double value)
{
    if (!m_popup)
        return;
    // The window changed size: the anchor's box may move once the page is laid out again.
    if (m_box && area.size() != m_lastArea) {
        if (!m_lastArea.isEmpty())
            m_box->scheduleAnchorUpdate();
        m_lastArea = area.size();
    }
    const QSize size =
        m_popup->sizeHint().expandedTo(m_popup->minimumSize()).expandedTo(QSize(1, 1));
    const QPointF pos = OverflowAwareLayout::position(area.size(), size, layoutOffset());
    m_popup->setGeometry(QRect(area.topLeft() + pos.toPoint(), size));
    const double k = curves::easeOutBack().valueForProgress(value);
    m_effect->setOpacity(std::clamp(k, 0.0, 1.0));
    m_effect->setScale(k, k, QPointF(size.width(), 0));
    m_effect->setTranslation(QPointF(0, -0.02 * size.height() * (1.0 - k)));
    if (auto *shadow = static_cast<PopupShadow *>(m_shadow.data())) {
        shadow->place(m_popup->geometry(), k, m_effect->translation());
        shadow->stackUnder(m_popup);
    }
}

// ---- CommonPopupBox ----

CommonPopupBox::CommonPopupBox(std::function<QWidget *(Open open)> target,
                               std::function<QWidget *()> popup, QWidget *parent)
    : QWidget(parent)
    , m_popup(std::move(popup))
{
    setObjectName(QStringLiteral("commonPopupBox"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<CommonPopupBox> self(this);
    m_target = target([self](QPointF offset) {
        if (self)
            self->open(offset);
    });
    if (m_target)
        layout->addWidget(m_target);
}

void CommonPopupBox::open(QPointF offset)
{
    m_extraOffset = offset;
    updateOffset();
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    m_open = true;
    auto *route = new CommonPopupRoute(m_popup, this);
    m_route = route;
    QPointer<CommonPopupBox> self(this);
    route->onResult([self](const RouteResult &) {
        if (self)
            self->m_open = false;
    });
    nav->push(route);
}

void CommonPopupBox::updateOffset()
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    // A desktop window has no view padding: the box's own origin is the anchor.
    const QPointF anchor = QPointF(mapTo(nav, QPoint(0, 0))) + m_extraOffset;
    if (anchor == m_anchor)
        return;
    m_anchor = anchor;
    emit anchorChanged(anchor);
}

void CommonPopupBox::scheduleAnchorUpdate()
{
    // After the frame, when the new layout has settled.
    QPointer<CommonPopupBox> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_open)
            self->updateOffset();
    });
}

void CommonPopupBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scheduleAnchorUpdate();
}

void CommonPopupBox::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    scheduleAnchorUpdate();
}

} // namespace ovra::ui
