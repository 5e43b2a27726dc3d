#include "ui/widgets/popup.h"

#include <algorithm>
#include <cmath>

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
#include "ui/widgets/kit_style.h"

namespace ovra::ui {

namespace {

constexpr int kMenuRadius = 14;
constexpr int kMinItemWidth = 200;
constexpr int kItemPadding = 16;
constexpr int kLabelFontSize = 15;
constexpr int kIconSize = 19;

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
        // Rounded up, and a pixel more: the painter elides at the fractional width.
        const int label = int(std::ceil(QFontMetricsF(labelFont()).horizontalAdvance(m_item.label)));
        int w = kItemPadding + label + 1 + 64;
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
        if (isEnabled() && (m_hovered || isDown() || showsFocusRing(this)))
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

} // namespace ovra::ui
