/*
 * Lays out a single list row: an optional leading widget, the title and subtitle stacked and
 * stretched, and an optional trailing widget. It also provides factory helpers for theme-styled
 * title and subtitle labels. The tile tracks hover and press itself and paints an onSurface
 * overlay only while one of them is set. A left press followed by a release inside the tile runs
 * the tap callback. Hover and press handling depend on isTappable().
 */
#include "ui/widgets/list_tile.h"
#include "ui/widgets/list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/layout.h"
#include "ui/widgets/card.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/common_check_box.h"
#include "ui/widgets/common_radio.h"
#include "ui/widgets/common_switch.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/input.h"
#include "ui/widgets/open_container.h"
#include "ui/widgets/scaffold.h" // sheet.h uses its app bar type
#include "ui/widgets/scroll.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

QLabel *listTitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The label is restyled on each theme change, with the label as context so the connection ends
    // with it.
    const auto style = [label] {
        theme().bodyLarge().withColor(&SchemeColors::onSurface).applyTo(label);
    };
    style();
    QObject::connect(&theme(), &Theme::changed, label, style);
    return label;
}

QLabel *listSubtitle(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    const auto style = [label] {
        theme().bodyMedium().withColor(&SchemeColors::onSurfaceVariant).applyTo(label);
    };
    style();
    QObject::connect(&theme(), &Theme::changed, label, style);
    return label;
}

ListTile::ListTile(Parts parts, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_parts(parts)
    , m_onTap(std::move(onTap))
{
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    // A dense row keeps the minimum vertical padding too.
    const int v = parts.minVerticalPadding;
    // Each vertical margin is the larger of the padding and the minimum; a top padding of 0 with a
    // minimum of 12 gives 12.
    row->setContentsMargins(parts.padding.left(), std::max(parts.padding.top(), v),
                            parts.padding.right(), std::max(parts.padding.bottom(), v));
    row->setSpacing(0);
    if (parts.leading) {
        row->addWidget(parts.leading, 0, Qt::AlignVCenter);
        // The title gap is added only when there is a leading widget.
        row->addSpacing(parts.horizontalTitleGap);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->setContentsMargins(0, 0, 0, 0);
    if (parts.title)
        texts->addWidget(parts.title);
    if (parts.subtitle)
        texts->addWidget(parts.subtitle);
    // Stretch factor 1 gives the texts all spare width, which pushes the trailing widget to the
    // right edge.
    row->addLayout(texts, 1);
    if (parts.trailing) {
        row->addSpacing(16);
        row->addWidget(parts.trailing, 0, Qt::AlignVCenter);
    }
    // A minimum height of 0 or less leaves Qt's default minimum.
    if (parts.minHeight > 0)
        setMinimumHeight(parts.minHeight);
    setCursor(m_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ListTile::tap()
{
    if (m_onTap) {
        // The copy keeps the callable alive even if calling it replaces m_onTap or destroys this
        // tile.
        const auto callback = m_onTap;
        callback();
    }
}

bool ListTile::event(QEvent *event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        // The hover highlight appears only on tappable tiles; HoverLeave always clears it.
        m_hovered = event->type() == QEvent::HoverEnter && isTappable();
        update();
    }
    return QWidget::event(event);
}

void ListTile::mousePressEvent(QMouseEvent *event)
{
    // On a tile that is not tappable, the press goes on to the base class, and the release is then
    // not treated as a tap.
    if (event->button() == Qt::LeftButton && isTappable()) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ListTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        update();
        // A release outside the tile ends the press without tapping.
        if (rect().contains(event->position().toPoint()))
            tap();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ListTile::paintEvent(QPaintEvent *)
{
    if (!m_hovered && !m_pressed)
        return;
    QPainter p(this);
    const QColor ink = schemeColorsOf(this).onSurface;
    // A press draws a slightly stronger overlay, alpha 26 out of 255, than a hover at 20.
    p.fillRect(rect(), withAlpha(ink, m_pressed ? 26 : 20));
}

} // namespace ovra::ui
