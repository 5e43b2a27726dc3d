// The list view's group headers: their buttons, what a point hits and how they are painted.

#include <cmath>

#include <QPainter>

#include "ui/proxies/proxies_items_view.h"
#include "ui/proxies/proxy_card_delegate.h"
#include "ui/widgets/card.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/target_icon_cache.h"
#include "ui/widgets/theme.h"
#include "viewmodel/proxies/proxies_view_model.h"

namespace ovra::ui {

namespace {
// Side of each round header button, in pixels.
constexpr double kHeaderButton = 36;
} // namespace

// Buttons are laid right to left from 8 px inside the header's right edge, vertically centred, 2
// px apart. The expand button is always present; test and adjust exist only when unfolded. A
// header with right edge 500 puts expand at 456, test at 418 and adjust at 380.
ProxiesItemsView::HeaderButtons ProxiesItemsView::headerButtons(const QRectF &rect,
                                                                bool unfolded) const
{
    HeaderButtons buttons;
    const double y = rect.center().y() - kHeaderButton / 2;
    double x = rect.right() - 8 - kHeaderButton;
    buttons.expand = QRectF(x, y, kHeaderButton, kHeaderButton);
    if (unfolded) {
        x -= kHeaderButton + 2;
        buttons.test = QRectF(x, y, kHeaderButton, kHeaderButton);
        x -= kHeaderButton + 2;
        buttons.adjust = QRectF(x, y, kHeaderButton, kHeaderButton);
    }
    return buttons;
}

ProxiesItemsView::Hit ProxiesItemsView::hitHeader(const QRectF &rect, int group,
                                                  const QPointF &point, bool pinned) const
{
    // The expand button is checked first. Test and adjust are checked only when set, and any other
    // point in the rect hits the header itself. The pinned flag tells the pinned copy apart from
    // the scrolled header.
    if (!rect.contains(point))
        return {};
    const bool unfolded = m_vm->isUnfolded(m_vm->model()->groupName(group));
    const HeaderButtons buttons = headerButtons(rect, unfolded);
    if (buttons.expand.contains(point))
        return {Hit::headerExpand, group, -1, pinned};
    if (buttons.test && buttons.test->contains(point))
        return {Hit::headerTest, group, -1, pinned};
    if (buttons.adjust && buttons.adjust->contains(point))
        return {Hit::headerAdjust, group, -1, pinned};
    return {Hit::header, group, -1, pinned};
}

void ProxiesItemsView::paintHeader(QPainter &painter, const QRectF &rect, int group, bool pinned)
{
    const SchemeColors &c = theme().colors();
    ProxiesModel *model = m_vm->model();
    const QString name = model->groupName(group);
    const bool unfolded = m_vm->isUnfolded(name);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Matching group, pinned flag and kind means only the copy under the pointer lights up.
    const bool hovered =
        m_hovered.group == group && m_hovered.pinned == pinned && m_hovered.kind == Hit::header;
    const QColor fill = hovered ? c.surfaceContainerHighest : c.surfaceContainerHigh;
    // The background is cached per size and fill, so hovering just switches between two cached
    // pictures.
    painter.drawPixmap(rect.topLeft(),
                       headerPicture(HeaderPicture::background, rect.size(), fill,
                                     [](QPainter &p, const QRectF &box, const QColor &color) {
                                         p.fillPath(roundedSuperellipse(box, 14), color);
                                     }));

    const TextHeights h = m_vm->textHeights();
    // Content is the title line, a 2 px gap and the body line. The icon box is a square of that
    // same height.
    const double contentHeight = h.titleMedium + 2 + h.bodyMedium;
    double x = rect.left() + 16;
    const double top = rect.center().y() - contentHeight / 2;
    const ProxiesIconStyle iconStyle = m_vm->style().iconStyle;
    if (iconStyle != ProxiesIconStyle::none) {
        const QRectF box(x, top, contentHeight, contentHeight);
        const QString &icon = model->group(group).icon;
        // The standard style draws a rounded tile with the icon inset 8 px. Other non-none styles
        // draw the icon bare over the whole box.
        if (iconStyle == ProxiesIconStyle::standard) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(c.secondaryContainer);
            painter.drawRoundedRect(box, 8, 8);
            paintGroupIcon(painter, box.adjusted(8, 8, -8, -8), icon, c.onSecondaryContainer);
        } else {
            paintGroupIcon(painter, box, icon, c.onSurfaceVariant);
        }
        x += contentHeight + 12;
    }
    const HeaderButtons buttons = headerButtons(rect, unfolded);
    // Text ends 8 px before the leftmost button, which is adjust when unfolded and expand
    // otherwise.
    const double textRight = (buttons.adjust ? buttons.adjust->left() : buttons.expand.left()) - 8;
    // Width is clamped to 0 when the buttons reach past the text's start.
    const QRectF textRect(x, top, std::max(0.0, textRight - x), contentHeight);
    const TextStyle title = theme().titleMedium();
    m_headerTitles->draw(painter, QRectF(textRect.left(), top, textRect.width(), h.titleMedium),
                         name, title.font, c.onSurface);
    // Selector groups read as a fixed word; other types use their enum name.
    QString line = model->group(group).type == GroupType::Selector
                       ? QStringLiteral("Selector")
                       : QString::fromStdString(enumName(model->group(group).type));
    const QString selected =
        model->groupIndex(group).data(ProxiesModel::SelectedNameRole).toString();
    if (!selected.isEmpty())
        line += QStringLiteral(" · ") + selected;
    const TextStyle body = theme().bodyMedium();
    m_headerLines->draw(
        painter, QRectF(textRect.left(), top + h.titleMedium + 2, textRect.width(), h.bodyMedium),
        line, body.font, withAlpha(c.onSurfaceVariant, 204));

    // Draws the hover circle, at alpha 20, only when this button is the hovered one. It is called
    // before each icon so the icon paints on top.
    const auto button = [&](const QRectF &box, Hit::Kind kind) {
        if (m_hovered.group == group && m_hovered.pinned == pinned && m_hovered.kind == kind) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(c.onSurface, 20));
            painter.drawEllipse(box);
        }
    };
    // Each icon is cached under HeaderPicture::icon plus its enum value, so different icons never
    // share a key.
    const auto paintIcon = [&](MaterialIcon which, const QRectF &box, const QColor &color) {
        painter.drawPixmap(box.topLeft(),
                           headerPicture(HeaderPicture::icon + int(which), box.size(), color,
                                         [which](QPainter &p, const QRectF &at, const QColor &ink) {
                                             material_icons::paint(p, which, at, ink);
                                         }));
    };
    if (buttons.adjust) {
        button(*buttons.adjust, Hit::headerAdjust);
        paintIcon(MaterialIcon::adjust, buttons.adjust->adjusted(8, 8, -8, -8), c.onSurfaceVariant);
    }
    if (buttons.test) {
        button(*buttons.test, Hit::headerTest);
        // A testing group shows a spinner at m_spinPhase instead of the icon. It is drawn directly
        // because its phase changes between frames.
        if (m_vm->isTesting(name))
            paintSpinner(painter, buttons.test->adjusted(10, 10, -10, -10), c.primary, m_spinPhase);
        else
            paintIcon(MaterialIcon::networkPing, buttons.test->adjusted(8, 8, -8, -8),
                      c.onSurfaceVariant);
    }
    painter.drawPixmap(buttons.expand.topLeft(),
                       headerPicture(HeaderPicture::expandButton, buttons.expand.size(),
                                     c.secondaryContainer,
                                     [](QPainter &p, const QRectF &box, const QColor &color) {
                                         p.setPen(Qt::NoPen);
                                         p.setBrush(color);
                                         p.drawEllipse(box);
                                     }));
    button(buttons.expand, Hit::headerExpand);
    // chevronTurns gives a rotation in turns. 0 and 0.5 are the two rest positions and are cached.
    // An in-between value such as 0.25 is mid-animation and is drawn uncached, so animation frames
    // don't fill the cache.
    const double turns = chevronTurns(name, unfolded);
    const QRectF chevron(buttons.expand.center() - QPointF(10, 10), QSizeF(20, 20));
    if (turns == 0 || turns == 0.5) {
        // At rest: drawn once each way.
        painter.drawPixmap(
            chevron.topLeft(),
            headerPicture(turns == 0 ? HeaderPicture::chevronDown : HeaderPicture::chevronUp,
                          chevron.size(), c.onSecondaryContainer,
                          [turns](QPainter &p, const QRectF &box, const QColor &color) {
                              p.translate(box.center());
                              p.rotate(360 * turns);
                              material_icons::paint(p, MaterialIcon::expandMore,
                                                    QRectF(-10, -10, 20, 20), color);
                          }));
    } else {
        painter.save();
        painter.translate(buttons.expand.center());
        painter.rotate(360 * turns);
        material_icons::paint(painter, MaterialIcon::expandMore, QRectF(-10, -10, 20, 20),
                              c.onSecondaryContainer);
        painter.restore();
    }
    painter.restore();
}

const QPixmap &ProxiesItemsView::headerPicture(
    int kind, const QSizeF &size, const QColor &color,
    const std::function<void(QPainter &, const QRectF &, const QColor &)> &draw)
{
    const double dpr = devicePixelRatioF();
    // The key holds kind, size in 1/64 px, colour rgba and device pixel ratio in hundredths. A
    // change to any of them makes a new picture.
    const HeaderPictureKey key{kind, qRound(size.width() * 64), qRound(size.height() * 64),
                               color.rgba(), qRound(dpr * 100)};
    const auto found = m_headerPictures.constFind(key);
    if (found != m_headerPictures.cend())
        return *found;
    // A few sizes and looks at a time; a resize or a new theme brings new ones.
    if (m_headerPictures.size() >= 64)
        m_headerPictures.clear();
    // Rounding up makes the device-pixel bitmap cover a fractional logical size.
    QPixmap picture(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, QRectF(QPointF(0, 0), size), color);
    p.end();
    return *m_headerPictures.insert(key, picture);
}

void ProxiesItemsView::paintGroupIcon(QPainter &painter, const QRectF &box, const QString &src,
                                      const QColor &color)
{
    const QPixmap picture = m_icons->picture(
        src, int(std::ceil(std::min(box.width(), box.height()))), devicePixelRatioF());
    // Without a picture for src, a cached default target icon is drawn in the given colour
    // instead.
    if (picture.isNull()) {
        painter.drawPixmap(box.topLeft(),
                           headerPicture(HeaderPicture::defaultIcon, box.size(), color,
                                         [](QPainter &p, const QRectF &at, const QColor &ink) {
                                             paintDefaultTargetIcon(p, at, ink);
                                         }));
        return;
    }
    // The picture's logical size is its pixel size over its own ratio. It is centred in the box at
    // that size.
    const QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatioF();
    painter.drawPixmap(
        QPointF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2),
        picture);
}

} // namespace ovra::ui
