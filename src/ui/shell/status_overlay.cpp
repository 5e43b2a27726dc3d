#include "ui/shell/status_overlay.h"

#include <algorithm>

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>

#include "common/timing.h"
#include "l10n/app_localizations.h"
#include "ui/shell/status_manager.h"
#include "ui/widgets/effect.h"
#include "ui/widgets/fade_box.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/theme.h"

namespace ovra {
namespace {
constexpr int kCardMaxWidth = 500;
constexpr int kCardMinHeight = 54;
constexpr int kSideMargin = 12;
constexpr int kGapBelowOffset = 8;
constexpr int kPillHeight = 54;
constexpr int kPillMargin = 14;
constexpr int kPillGap = 8;
constexpr int kSpinnerSize = 32;
constexpr int kCornerRadius = 14;

void paintRoundedSurface(QWidget *widget, const QColor &color)
{
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(widget->rect()), kCornerRadius, kCornerRadius);
}

// The slide position at which a curve reaches `value` (the curves used are monotonic), so a
// slide that turns back mid-way starts from where the pill is.
double positionFor(const ui::CubicCurve &curve, double value)
{
    double low = 0.0;
    double high = 1.0;
    for (int i = 0; i < 30; ++i) {
        const double mid = (low + high) / 2;
        (curve.transform(mid) < value ? low : high) = mid;
    }
    return (low + high) / 2;
}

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
    , m_label(new ui::EmojiText(QString(), ui::theme().labelLarge(), this))
    , m_button(new QPushButton(this))
{
    setObjectName(QStringLiteral("statusCard"));
    setMinimumHeight(kCardMinHeight);
    // Text from the core or an exception is drawn as received (never as markup), at most three
    // lines, the last cut with an ellipsis.
    m_label->setMaxLines(3);
    m_label->setOverflow(Qt::ElideRight);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    applyTheme();
    connect(&ui::theme(), &ui::Theme::changed, this, &StatusCard::applyTheme);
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
    updateGeometry();
}

void StatusCard::setCardWidth(int width)
{
    if (width == m_width)
        return;
    m_width = width;
    updateGeometry();
}

QSize StatusCard::sizeHint() const
{
    const int height = layout()->totalHeightForWidth(m_width);
    return {m_width, std::max(kCardMinHeight, height)};
}

QSize StatusCard::minimumSizeHint() const
{
    return sizeHint();
}

void StatusCard::applyTheme()
{
    m_label->setStyle(ui::theme().labelLarge().withColor(&ui::SchemeColors::onSurfaceVariant));
    update();
}

void StatusCard::paintEvent(QPaintEvent *)
{
    paintRoundedSurface(this, ui::theme().colors().surfaceContainerHigh);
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
    , m_row(new QHBoxLayout(this))
    , m_label(new QLabel(appLocalizations.loading(), this))
{
    setObjectName(QStringLiteral("loadingPill"));
    setFixedHeight(kPillHeight);
    m_row->setContentsMargins(16, 0, 16, 0);
    m_row->setSpacing(12);
    m_row->addWidget(m_label);
    // Room for the spinner while it is away, so the pill keeps its width.
    m_row->addSpacing(kSpinnerSize);
    addShadow(this, 3);
}

// The same whether or not the spinner exists yet (it joins once the pill is really shown), so
// the column, and with it where the pill slides from, keeps one width.
QSize LoadingPill::sizeHint() const
{
    m_label->ensurePolished();
    const QMargins margins = m_row->contentsMargins();
    return {margins.left() + m_label->sizeHint().width() + m_row->spacing() + kSpinnerSize +
                margins.right(),
            kPillHeight};
}

void LoadingPill::retranslate()
{
    m_label->setText(appLocalizations.loading());
}

void LoadingPill::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void LoadingPill::paintEvent(QPaintEvent *)
{
    paintRoundedSurface(this, ui::theme().colors().surfaceContainer);
}

void LoadingPill::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // The spinner animates for as long as it exists: it exists only while the pill shows.
    if (!m_spinner) {
        m_spinner = new ui::CommonCircleLoading(this);
        m_spinner->setObjectName(QStringLiteral("loadingSpinner"));
        m_spinner->setFixedSize(kSpinnerSize, kSpinnerSize);
        delete m_row->takeAt(m_row->count() - 1);
        m_row->addWidget(m_spinner);
    }
}

void LoadingPill::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (m_spinner) {
        m_row->removeWidget(m_spinner);
        delete m_spinner;
        m_row->addSpacing(kSpinnerSize);
    }
}

StatusOverlay::StatusOverlay(StatusManager *manager, QWidget *host)
    : QWidget(host)
    , m_manager(manager)
    , m_host(host)
    , m_area(new QWidget(this))
    , m_areaResize(new QVariantAnimation(this))
    , m_pill(new LoadingPill(this))
    , m_pillSlide(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    // The area clips the card while it grows or shrinks.
    m_area->resize(0, 0);
    m_pill->hide();
    host->installEventFilter(this);
    connect(manager, &StatusManager::shownChanged, this, &StatusOverlay::refresh);

    connect(m_areaResize, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_area->resize(value.toSize());
        place();
    });

    m_pillSlide->setStartValue(0.0);
    m_pillSlide->setEndValue(1.0);
    connect(m_pillSlide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pillT = value.toDouble();
        place();
    });
    connect(m_pillSlide, &QVariantAnimation::finished, this, [this] {
        if (!m_pillIn)
            m_pill->hide();
        place();
    });
    refresh();
}

void StatusOverlay::setTopOffset(int offset)
{
    m_topOffset = offset;
    place();
}

double StatusOverlay::pillOffset(bool comingIn, double t)
{
    // Coming in eases in; going out runs the ease-out curve backwards.
    const double shown =
        comingIn ? ui::easing::easeIn.transform(t) : ui::easing::easeOut.transform(t);
    return 1.0 - shown;
}

void StatusOverlay::setLoading(bool loading, bool mobileView)
{
    const bool show = loading && mobileView;
    if (!m_loadingKnown) {
        // What shows when the window opens is there at once.
        m_loadingKnown = true;
        m_pillIn = show;
        m_pillT = show ? 1.0 : 0.0;
        m_pill->setVisible(show);
        relayout();
        return;
    }
    if (show == m_pillIn)
        return;
    // Turning back mid-way continues from where the pill is.
    const double offset = m_pillSlide->state() == QAbstractAnimation::Running
                              ? pillOffset(m_pillIn, m_pillT)
                              : (m_pillIn ? 0.0 : 1.0);
    m_pillIn = show;
    m_pillT = positionFor(show ? ui::easing::easeIn : ui::easing::easeOut, 1.0 - offset);
    const double end = show ? 1.0 : 0.0;
    m_pillSlide->stop();
    m_pillSlide->setStartValue(m_pillT);
    m_pillSlide->setEndValue(end);
    m_pillSlide->setDuration(
        std::max(1, int(timing::kLoadingPillSwitch.ms() * std::abs(end - m_pillT) + 0.5)));
    m_pillSlide->start();
    if (show)
        m_pill->show();
    relayout();
}

bool StatusOverlay::isPillSliding() const
{
    return m_pillSlide->state() == QAbstractAnimation::Running;
}

bool StatusOverlay::isCardSwitching() const
{
    return m_box && m_box->isAnimating();
}

bool StatusOverlay::isAreaResizing() const
{
    return m_areaResize->state() == QAbstractAnimation::Running;
}

bool StatusOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        relayout();
    // The box shows the live card when its fade ends: the area may shrink to it now.
    if (watched == m_card && event->type() == QEvent::Show)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void StatusOverlay::changeEvent(QEvent *event)
{
    // The overlay hears of it before the pill: the pill takes its new text first, so the pill
    // is placed at the width of that text.
    if (event->type() == QEvent::LanguageChange) {
        m_pill->retranslate();
        place();
    }
    QWidget::changeEvent(event);
}

int StatusOverlay::cardWidth() const
{
    return std::max(0, std::min(kCardMaxWidth, m_host->width() - 2 * kSideMargin));
}

StatusCard *StatusOverlay::makeCard(const CommonMessage &message)
{
    auto *card = new StatusCard;
    card->setMessage(message.id, message.text,
                     message.actionState ? message.actionState->label : QString());
    card->setCardWidth(cardWidth());
    // Laid out before the box takes its picture.
    card->resize(card->sizeHint());
    card->layout()->activate();
    card->installEventFilter(this);
    connect(card, &StatusCard::swiped, this, [this](const QString &id) {
        if (m_manager)
            m_manager->cancelMessage(id);
    });
    connect(card, &StatusCard::actionPressed, this, [this](const QString &id) {
        if (m_manager)
            m_manager->triggerAction(id);
    });
    return card;
}

void StatusOverlay::refresh()
{
    if (!m_manager || m_manager->shown().isEmpty()) {
        // Taking a message down and showing the next one come together: empty the area only
        // when nothing followed, so the next one fades through instead of popping in.
        if (m_box && !m_clearPending) {
            m_clearPending = true;
            QTimer::singleShot(0, this, [this] {
                m_clearPending = false;
                clearIfEmpty();
            });
        }
        return;
    }
    const CommonMessage &last = m_manager->shown().constLast();
    if (m_card && m_card->messageId() == last.id)
        return;
    StatusCard *card = makeCard(last);
    if (!m_box) {
        m_leavingSize = {};
        m_box = new ui::FadeThroughBox(card, Qt::AlignRight | Qt::AlignTop, m_area);
        m_box->resize(card->sizeHint());
        m_box->show();
    } else {
        m_leavingSize = m_box->size();
        // Room for both, so neither picture is cut.
        m_box->resize(m_box->size().expandedTo(card->sizeHint()));
        m_box->setChild(card);
    }
    m_card = card;
    relayout();
}

void StatusOverlay::clearIfEmpty()
{
    if (m_manager && !m_manager->shown().isEmpty())
        return;
    if (m_box) {
        m_box->hide();
        m_box->deleteLater();
    }
    m_box = nullptr;
    m_card = nullptr;
    m_leavingSize = {};
    relayout();
}

void StatusOverlay::relayout()
{
    QSize content(0, 0);
    if (m_box) {
        if (m_card) {
            m_card->setCardWidth(cardWidth());
            content = m_card->sizeHint();
        }
        if (m_box->isAnimating() && m_leavingSize.isValid())
            content = content.expandedTo(m_leavingSize);
        m_box->resize(content);
    }
    if (content != m_areaTarget) {
        m_areaTarget = content;
        m_areaResize->stop();
        m_areaResize->setStartValue(m_area->size());
        m_areaResize->setEndValue(content);
        m_areaResize->setDuration(timing::kStatusAreaResize.ms());
        m_areaResize->start();
    }
    place();
}

void StatusOverlay::place()
{
    const int hostWidth = m_host->width();
    const QSize area = m_area->size();
    int pillWidth = 0;
    if (!m_pill->isHidden()) {
        pillWidth = std::min(m_pill->sizeHint().width(), hostWidth - 2 * kPillMargin);
        m_pill->setFixedWidth(pillWidth);
    }
    // A column at the window's top left, as wide as its widest item; the items line up on its
    // right edge.
    int columnWidth = area.isEmpty() ? 0 : area.width() + 2 * kSideMargin;
    if (!m_pill->isHidden())
        columnWidth = std::max(columnWidth, pillWidth + 2 * kPillMargin);
    columnWidth = std::min(columnWidth, hostWidth);
    m_area->move(columnWidth - kSideMargin - area.width(), 0);
    // The content stays centred in the area while the area changes size.
    if (m_box)
        m_box->move((area.width() - m_box->width()) / 2, (area.height() - m_box->height()) / 2);
    int y = area.height();
    if (!m_pill->isHidden()) {
        const double offset = m_pillSlide->state() == QAbstractAnimation::Running
                                  ? pillOffset(m_pillIn, m_pillT)
                                  : 0.0;
        const int shift = int(offset * (pillWidth + 2 * kPillMargin) + 0.5);
        m_pill->move(columnWidth - kPillMargin - pillWidth + shift, y + kPillGap);
        y += kPillGap + kPillHeight;
    }
    setGeometry(0, m_topOffset + kGapBelowOffset, hostWidth, y + 12);
    setVisible(y > 0 || !m_areaTarget.isEmpty());
    // Only the card and the pill take the pointer; the rest of the strip lets it through.
    QRegion region;
    if (!area.isEmpty())
        region += m_area->geometry();
    if (!m_pill->isHidden())
        region += m_pill->geometry() & rect();
    setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
    raise();
}

} // namespace ovra
