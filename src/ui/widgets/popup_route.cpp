#include "ui/widgets/popup.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "common/timing.h"
#include "common/utils.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

// The menu card's corner radius, as the menu draws it.
constexpr int kMenuRadius = 14;
const QPointF kAnchorShift(48, -8);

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
