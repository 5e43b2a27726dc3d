/*
 * Builds the usage line for subscription information: the text "used / total · expiry" and a
 * widget that paints a thin meter with that text beneath it. The widget decides once, in its
 * constructor, whether it has anything to show. With no information or a zero total it stays
 * empty, with a zero size hint and no painting. It rebuilds the text when the language changes and
 * refreshes its geometry when the theme changes.
 */
#include "ui/widgets/subscription_info_view.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>
#include <QPainter>

#include "common/date_time_ext.h"
#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/localized_page.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

constexpr int kMeterHeight = 6;
constexpr int kGapAfterBar = 8;
constexpr int kGapAfterText = 4;
// The largest time a date can hold, in seconds after 1970 (8.64e12).
constexpr std::int64_t kMaxDateSeconds = 8'640'000'000'000;

QString expiryText(std::int64_t expire)
{
    // An expiry of 0 means none, shown as the infinite-time text.
    if (expire == 0)
        return appLocalizations.infiniteTime();
    // Outside the date range a date cannot be formed: the clamped end of the range is shown.
    const std::int64_t seconds =
        std::clamp<std::int64_t>(expire, -kMaxDateSeconds, kMaxDateSeconds);
    // Seconds since 1970 in UTC, shown in local time.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
    // If a date still cannot be formed, the raw seconds are shown instead.
    if (!at.isValid())
        return QString::number(expire);
    return DateTimeExtension::show(at);
}

} // namespace

QString subscriptionUsageText(const SubscriptionInfo &info)
{
    // Upload and download are summed in double precision before formatting.
    const double used = double(info.upload) + double(info.download);
    return QStringLiteral("%1 / %2 \u00B7 %3")
        .arg(NumExt::traffic(used).show(), NumExt::traffic(double(info.total)).show(),
             expiryText(info.expire));
}

SubscriptionInfoView::SubscriptionInfoView(std::optional<SubscriptionInfo> info, QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A zero total would divide by zero below, so such information leaves the view empty.
    if (info && info->total != 0) {
        m_empty = false;
        const double used = double(info->upload) + double(info->download);
        // For example, 150 GB used of a 100 GB total draws a full bar rather than 1.5.
        m_progress = std::clamp(used / double(info->total), 0.0, 1.0);
        m_text = subscriptionUsageText(*info);
        // "Forever" and the date follow the language.
        followLanguageChanges(this, [this, shown = *info] {
            m_text = subscriptionUsageText(shown);
            updateGeometry();
            update();
        });
    }
    // A theme change can change the label font, and so the size hint.
    connect(&theme(), &Theme::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QSize SubscriptionInfoView::sizeHint() const
{
    if (m_empty)
        return {0, 0};
    const QFontMetrics metrics(theme().labelMedium().font);
    // Width of the whole text; paintEvent elides it when the widget is narrower.
    return {metrics.horizontalAdvance(m_text),
            kMeterHeight + kGapAfterBar + metrics.height() + kGapAfterText};
}

void SubscriptionInfoView::paintEvent(QPaintEvent *)
{
    if (m_empty)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SchemeColors &c = schemeColorsOf(this);
    const QRectF bar(0, 0, width(), kMeterHeight);
    // The faint track spans the full width; the filled part is drawn over it.
    p.fillRect(bar, withAlpha(c.primary, 38));
    // For example, a width of 200 with progress 0.25 fills 50 px.
    p.fillRect(QRectF(0, 0, width() * m_progress, kMeterHeight), c.primary);
    const TextStyle style = theme().labelMedium().toLight();
    p.setFont(style.font);
    p.setPen(style.color);
    const QFontMetrics metrics(style.font);
    // The text row starts below the meter and its gap.
    p.drawText(QRect(0, kMeterHeight + kGapAfterBar, width(), metrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(m_text, Qt::ElideRight, width()));
}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_subscription_info_view.cpp"
