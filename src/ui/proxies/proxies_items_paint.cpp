// The items view's painting: what is in view, the pinned header, and the list headers' entrance
// and fold chevron, which play on the view's own clock.

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "ui/proxies/proxies_items_view.h"
#include "ui/proxies/proxy_card_delegate.h"
#include "ui/widgets/fade_box.h"
#include "ui/widgets/theme.h"
#include "viewmodel/proxies/proxies_view_model.h"

namespace ovra::ui {

namespace {
// A list header's entrance and the fold chevron's half turn.
constexpr double kHeaderEnterMs = 300;
constexpr double kChevronTurnMs = 200;

// Whether an entrance's look is that of the settled header to the eye: less than an eighth of a
// pixel off at the edges and within the last step of the painter's 8-bit opacity. Most of the
// decelerating tail of an entrance is; it is painted directly rather than scaled as a picture.
bool looksSettled(const ChildLook &look, const QSizeF &size)
{
    return look.turns == 0 && look.opacity * 256 >= 255.5 &&
           std::abs(1 - look.scale) * std::max(size.width(), size.height()) < 0.25;
}

} // namespace

double ProxiesItemsView::headerEnterProgress(const QString &name)
{
    if (m_mode != Mode::list)
        return 1;
    m_paintedHeaders.insert(name);
    const qint64 now = m_clock.elapsed();
    if (!m_shownHeaders.contains(name)) {
        m_headerEntered[name] = now;
        if (!m_headerTicker.isActive())
            m_headerTicker.start();
    }
    const auto it = m_headerEntered.find(name);
    if (it == m_headerEntered.end())
        return 1;
    const double t = double(now - it->second) / kHeaderEnterMs;
    if (t >= 1) {
        m_headerEntered.erase(it);
        return 1;
    }
    return std::max(0.0, t);
}

double ProxiesItemsView::chevronTurns(const QString &name, bool unfolded)
{
    const double target = unfolded ? 0.5 : 0;
    const qint64 now = m_clock.elapsed();
    const auto [it, made] = m_chevrons.try_emplace(name, ChevronTurn{target, target, -1});
    ChevronTurn &turn = it->second;
    const auto at = [now, &turn] {
        if (turn.start < 0)
            return turn.to;
        const double t = double(now - turn.start) / kChevronTurnMs;
        if (t >= 1) {
            turn.start = -1;
            return turn.to;
        }
        return turn.from + (turn.to - turn.from) * curves::fastOutSlowIn().valueForProgress(t);
    };
    if (!made && turn.to != target) {
        // A change in the middle of a turn goes back from where the chevron stands.
        turn = ChevronTurn{at(), target, now};
        if (!m_headerTicker.isActive())
            m_headerTicker.start();
    }
    return at();
}

bool ProxiesItemsView::isHeaderEntering(const QString &name) const
{
    return m_headerEntered.count(name) > 0;
}

double ProxiesItemsView::shownChevronTurns(const QString &name) const
{
    const auto it = m_chevrons.find(name);
    if (it == m_chevrons.end())
        return 0;
    const ChevronTurn &turn = it->second;
    if (turn.start < 0)
        return turn.to;
    const double t = std::min(1.0, double(m_clock.elapsed() - turn.start) / kChevronTurnMs);
    return turn.from + (turn.to - turn.from) * curves::fastOutSlowIn().valueForProgress(t);
}

void ProxiesItemsView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const SchemeColors &c = theme().colors();
    // In bands: a fill of more rows is split over the GUI thread pool, whose wake-ups cost more
    // than the fill itself.
    constexpr int kFillBand = 64;
    const QRect area = viewport()->rect();
    ProxiesModel *model = m_vm->model();
    m_delegate->setSpinPhase(m_spinPhase);
    const double pos = position();
    const double viewTop = pos - topPadding();
    const double viewBottom = viewTop + viewport()->height();
    const int columns = m_vm->columns();
    const std::size_t firstItem = m_items.empty() ? 0 : std::size_t(firstItemAt(viewTop));
    // The cards are opaque over the background, corners included: the background goes only
    // around them.
    QList<QRect> cards;
    for (std::size_t i = firstItem; i < m_items.size() && m_items[i].top < viewBottom; ++i) {
        const Item &item = m_items[i];
        if (item.kind != Item::row)
            continue;
        const int count = std::min(model->proxyCount(item.group), item.first + columns);
        for (int p = item.first; p < count; ++p)
            cards.push_back(cellRect(item.top, item.height, p - item.first).toAlignedRect());
    }
    QRegion cardArea;
    cardArea.setRects(cards.constData(), int(cards.size()));
    for (const QRect &free : QRegion(area).subtracted(cardArea)) {
        for (int top = free.top(); top <= free.bottom(); top += kFillBand)
            painter.fillRect(
                QRect(free.left(), top, free.width(), std::min(kFillBand, free.bottom() - top + 1)),
                c.surface);
    }
    bool testing = false;
    QStyleOptionViewItem option;
    option.initFrom(viewport());
    option.backgroundBrush = c.surface;
    for (std::size_t i = firstItem; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        if (item.top >= viewBottom)
            break;
        if (item.kind == Item::header) {
            const QRectF rect = headerRect(item.group);
            const ChildLook look =
                FadeScaleEnterBox::lookAt(headerEnterProgress(model->groupName(item.group)));
            if (looksSettled(look, rect.size()))
                paintHeader(painter, rect, item.group, false);
            // Below one step of the painter's 8-bit opacity nothing of it would show.
            else if (look.opacity * 256 >= 1)
                paintEnteringHeader(painter, rect, item.group, look);
            paintHeaderFocusMark(painter, headerRect(item.group), item.group);
            testing = testing || m_vm->isTesting(model->groupName(item.group));
        } else if (item.kind == Item::row) {
            const int count = model->proxyCount(item.group);
            for (int p = item.first; p < std::min(count, item.first + columns); ++p) {
                const QModelIndex index = model->proxyIndex(item.group, p);
                option.rect = cellRect(item.top, item.height, p - item.first).toAlignedRect();
                option.state = QStyle::State_Enabled;
                if (m_hovered.group == item.group && m_hovered.proxy == p &&
                    (m_hovered.kind == Hit::card || m_hovered.kind == Hit::delay))
                    option.state |= QStyle::State_MouseOver;
                m_delegate->paint(&painter, option, index);
                if (showsFocusMark() && m_focus == Hit{Hit::card, item.group, p})
                    paintFocusMark(painter, option.rect, 14);
                const QVariant delay = index.data(ProxiesModel::DelayRole);
                testing = testing || (delay.isValid() && delay.toInt() == 0);
            }
        }
    }
    if (m_mode == Mode::list && m_pinned.currentIndex >= 0 && !m_headerOffsets.empty()) {
        const int index = m_pinned.currentIndex < model->groupCount() ? m_pinned.currentIndex : 0;
        if (index < model->groupCount()) {
            painter.fillRect(QRectF(0, -m_pinned.offset, viewport()->width(), pinnedBandHeight()),
                             c.surface);
            const QRectF pinned = pinnedHeaderRect();
            paintHeader(painter, pinned, index, true);
            // The copy stands for its group's header, which may lie under it or above the view.
            paintHeaderFocusMark(painter, pinned, index);
            testing = testing || m_vm->isTesting(model->groupName(index));
        }
    }
    // Entrances of headers that left the view are dropped; a header coming back plays its own.
    for (auto it = m_headerEntered.begin(); it != m_headerEntered.end();)
        it = m_paintedHeaders.contains(it->first) ? std::next(it) : m_headerEntered.erase(it);
    m_shownHeaders = std::exchange(m_paintedHeaders, {});
    bool turning = false;
    for (const auto &entry : m_chevrons)
        turning = turning || entry.second.start >= 0;
    if (m_headerEntered.empty() && !turning)
        m_headerTicker.stop();
    if (testing && !m_spin.isActive())
        m_spin.start();
    else if (!testing && m_spin.isActive())
        m_spin.stop();
}

void ProxiesItemsView::paintEnteringHeader(QPainter &painter, const QRectF &rect, int group,
                                           const ChildLook &look)
{
    // Drawn unscaled and then scaled as a picture: text drawn under a new scale on every frame
    // would make the painter cache its glyphs anew for each scale, pushing out the caches of
    // the cards' text.
    const double dpr = devicePixelRatioF();
    const QSize size(int(std::ceil(rect.width() * dpr)), int(std::ceil(rect.height() * dpr)));
    if (m_headerScratch.size() != size)
        m_headerScratch = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_headerScratch.setDevicePixelRatio(dpr);
    m_headerScratch.fill(Qt::transparent);
    {
        QPainter scratch(&m_headerScratch);
        scratch.translate(-rect.topLeft());
        paintHeader(scratch, rect, group, false);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setOpacity(look.opacity);
    painter.translate(rect.center());
    painter.scale(look.scale, look.scale);
    painter.translate(-rect.center());
    painter.drawImage(rect.topLeft(), m_headerScratch);
    painter.restore();
}

} // namespace ovra::ui
