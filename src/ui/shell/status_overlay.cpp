#include "ui/shell/status_overlay.h"

#include <algorithm>

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "l10n/app_localizations.h"
#include "ui/shell/status_manager.h"

namespace ovra {
namespace {
constexpr int kCardMaxWidth = 500;
constexpr int kCardMinHeight = 54;
constexpr int kSideMargin = 12;
constexpr int kGapBelowOffset = 8;
constexpr int kPillHeight = 54;

void addShadow(QWidget *widget, int elevation)
{
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(elevation * 2);
    shadow->setOffset(0, elevation / 3);
    shadow->setColor(QColor(0, 0, 0, 60));
    widget->setGraphicsEffect(shadow);
}
} // namespace

StatusCard::StatusCard(QWidget *parent)
    : QFrame(parent)
    , m_label(new QLabel(this))
    , m_button(new QPushButton(this))
{
    setObjectName(QStringLiteral("statusCard"));
    setMinimumHeight(kCardMinHeight);
    setStyleSheet(QStringLiteral("#statusCard { background: palette(alternate-base);"
                                 " border-radius: 14px; }"));
    // Text from the core or an exception is shown as received, never as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setForegroundRole(QPalette::PlaceholderText);
    QFont font = m_label->font();
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    m_label->setMaximumHeight(m_label->fontMetrics().lineSpacing() * 3 + 2);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(16);
    row->addWidget(m_label, 1);
    row->addWidget(m_button);
    m_button->hide();
    connect(m_button, &QPushButton::clicked, this, [this] { emit actionPressed(m_id); });
    addShadow(this, 10);
}

void StatusCard::setMessage(const QString &id, const QString &text, const QString &actionLabel)
{
    m_id = id;
    m_label->setText(text);
    m_button->setText(actionLabel);
    m_button->setVisible(!actionLabel.isEmpty());
    m_dragOffset = 0;
}

QString StatusCard::text() const
{
    return m_label->text();
}

void StatusCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressX = event->globalPosition().toPoint().x();
    QFrame::mousePressEvent(event);
}

void StatusCard::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressX) {
        const int offset = event->globalPosition().toPoint().x() - *m_pressX;
        move(pos().x() + offset - m_dragOffset, pos().y());
        m_dragOffset = offset;
    }
    QFrame::mouseMoveEvent(event);
}

void StatusCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressX) {
        const int offset = event->globalPosition().toPoint().x() - *m_pressX;
        m_pressX.reset();
        move(pos().x() - m_dragOffset, pos().y());
        m_dragOffset = 0;
        if (std::abs(offset) > width() / 3)
            emit swiped(m_id);
    }
    QFrame::mouseReleaseEvent(event);
}

LoadingPill::LoadingPill(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("loadingPill"));
    setFixedHeight(kPillHeight);
    setStyleSheet(QStringLiteral("#loadingPill { background: palette(window);"
                                 " border-radius: 14px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16 + 32 + 12, 0);
    auto *label = new QLabel(appLocalizations.loading(), this);
    row->addWidget(label);
    addShadow(this, 3);
}

void LoadingPill::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), 3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRect spinner(width() - 16 - 32 + 4, (height() - 32) / 2 + 4, 24, 24);
    painter.drawArc(spinner, -m_angle * 16, 270 * 16);
}

void LoadingPill::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer) {
        m_angle = (m_angle + 12) % 360;
        update();
    }
}

StatusOverlay::StatusOverlay(StatusManager *manager, QWidget *host)
    : QWidget(host)
    , m_manager(manager)
    , m_host(host)
    , m_card(new StatusCard(this))
    , m_pill(new LoadingPill(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    m_card->hide();
    m_pill->hide();
    host->installEventFilter(this);
    connect(manager, &StatusManager::shownChanged, this, &StatusOverlay::refresh);
    connect(m_card, &StatusCard::swiped, this, [this](const QString &id) {
        if (m_manager)
            m_manager->cancelMessage(id);
    });
    connect(m_card, &StatusCard::actionPressed, this, [this](const QString &id) {
        if (m_manager)
            m_manager->triggerAction(id);
    });
    refresh();
}

void StatusOverlay::setTopOffset(int offset)
{
    m_topOffset = offset;
    relayout();
}

void StatusOverlay::setLoading(bool loading, bool mobileView)
{
    const bool show = loading && mobileView;
    if (show == m_pill->isVisible())
        return;
    m_pill->setVisible(show);
    if (show)
        m_pill->startTimer(30);
    relayout();
}

bool StatusOverlay::isLoadingShown() const
{
    return !m_pill->isHidden();
}

bool StatusOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        relayout();
    return QWidget::eventFilter(watched, event);
}

void StatusOverlay::refresh()
{
    if (!m_manager || m_manager->shown().isEmpty()) {
        m_card->hide();
    } else {
        const CommonMessage &last = m_manager->shown().constLast();
        m_card->setMessage(last.id, last.text,
                           last.actionState ? last.actionState->label : QString());
        m_card->show();
    }
    relayout();
}

void StatusOverlay::relayout()
{
    const int hostWidth = m_host->width();
    const int cardWidth = std::max(0, std::min(kCardMaxWidth, hostWidth - 2 * kSideMargin));
    int y = 0;
    if (!m_card->isHidden()) {
        m_card->setFixedWidth(cardWidth);
        m_card->adjustSize();
        m_card->move(hostWidth - kSideMargin - cardWidth, 0);
        y = m_card->height();
    }
    if (!m_pill->isHidden()) {
        m_pill->adjustSize();
        const int pillWidth = std::min(m_pill->sizeHint().width(), hostWidth - 28);
        m_pill->setFixedWidth(pillWidth);
        m_pill->move(hostWidth - 14 - pillWidth, y + 8);
        y += 8 + kPillHeight;
    }
    setGeometry(0, m_topOffset + kGapBelowOffset, hostWidth, y + 12);
    setVisible(y > 0);
    // Only the card and the pill take the pointer; the rest of the strip lets it through.
    QRegion region;
    if (!m_card->isHidden())
        region += m_card->geometry();
    if (!m_pill->isHidden())
        region += m_pill->geometry();
    setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
    raise();
}

} // namespace ovra
