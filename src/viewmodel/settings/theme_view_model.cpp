/*
 * Writes the theme settings through the theme notifier and splits its single change notice into
 * per-part signals. Every setter goes through write, which edits the notifier's current record
 * rather than a cached copy. propsChanged compares the new record with m_seen, the last record it
 * saw, and emits only for the parts that differ. The delete mark lives only in this object, and
 * the two dialog coroutines check that the object still exists after their dialog returns. Static
 * helpers size the colour grid and format the scale label.
 */
#include "viewmodel/settings/theme_view_model.h"

#include <cmath>

#include <QPointer>

#include "app/app_state.h"
#include "model/config.h"
#include "common/enum_table.h"
#include "l10n/app_localizations.h"
#include "state/notifiers.h"

namespace ovra {
namespace {

// gridColumns divides the width by this target to get one column per started 96 units.
constexpr double kThemeTileTarget = 96;
// The space between neighbouring tiles, which tileSide subtracts n - 1 times.
constexpr double kThemeTileGap = 16;

} // namespace

ThemeViewModel::ThemeViewModel(const ViewModelContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_seen(context.config.themeProps)
{
    connect(&m_context.notifiers.settings.themeSetting, &Observable::changed, this,
            &ThemeViewModel::propsChanged);
}

const ThemeProps &ThemeViewModel::props() const
{
    return m_context.config.themeProps;
}

template <class F> void ThemeViewModel::write(F &&change)
{
    // The record as it is at the moment of the write, so changes made elsewhere survive.
    m_context.notifiers.settings.themeSetting.updateState([&change](ThemeProps props) {
        change(props);
        return props;
    });
}

void ThemeViewModel::propsChanged()
{
    const ThemeProps &now = props();
    // Copied, not referenced, because m_seen is overwritten on the next line.
    const ThemeProps before = m_seen;
    m_seen = now;
    if (now.themeMode != before.themeMode)
        emit themeModeChanged();
    // A single signal covers all three colour parts.
    if (now.primaryColor != before.primaryColor || now.primaryColors != before.primaryColors ||
        now.schemeVariant != before.schemeVariant)
        emit colorsChanged();
    if (now.pureBlack != before.pureBlack)
        emit pureBlackChanged();
    if (!(now.textScale == before.textScale))
        emit textScaleChanged();
}

void ThemeViewModel::setThemeMode(ThemeMode mode)
{
    write([mode](ThemeProps &p) { p.themeMode = mode; });
}

bool ThemeViewModel::colorDefaultsHold() const
{
    const ThemeProps &defaults = defaultThemeProps();
    const ThemeProps &now = props();
    return now.primaryColor == defaults.primaryColor &&
           now.primaryColors == defaults.primaryColors &&
           now.schemeVariant == defaults.schemeVariant;
}

void ThemeViewModel::selectColor(std::optional<Argb> color)
{
    setMarkedColor(std::nullopt);
    write([color](ThemeProps &p) { p.primaryColor = color; });
}

void ThemeViewModel::setSchemeVariant(SchemeVariant variant)
{
    write([variant](ThemeProps &p) { p.schemeVariant = variant; });
}

bool ThemeViewModel::addColor(Argb color)
{
    if (primaryColors().contains(color)) {
        const auto &l = appLocalizations;
        m_context.messages.showNotifier(l.existsTip(l.colorSchemes()));
        return false;
    }
    write([color](ThemeProps &p) { p.primaryColors.append(color); });
    return true;
}

QCoro::Task<bool> ThemeViewModel::deleteMarkedColor()
{
    if (!m_marked)
        co_return false;
    const auto &l = appLocalizations;
    // The QPointer becomes null if this object is destroyed while the dialog is open, so the
    // resumed coroutine stops instead of touching freed members.
    QPointer<ThemeViewModel> self(this);
    const std::optional<bool> answer =
        co_await m_context.messages.showMessage(l.deleteTip(l.colorSchemes()), l.tip());
    // The mark is read again after the wait, since it may have been cleared while the dialog was
    // open.
    if (!self || answer != true || !m_marked)
        co_return false;
    const Argb doomed = *m_marked;
    write([doomed](ThemeProps &p) {
        p.primaryColors.removeOne(doomed);
        // When the deleted colour was the selected one, the selection falls back to the default
        // primary colour if the list still holds it, else to none. This relies on the default
        // record having a primary colour.
        if (p.primaryColor == doomed) {
            const Argb fallback = *defaultThemeProps().primaryColor;
            p.primaryColor = p.primaryColors.contains(fallback) ? std::optional<Argb>(fallback)
                                                                : std::nullopt;
        }
    });
    setMarkedColor(std::nullopt);
    co_return true;
}

QCoro::Task<bool> ThemeViewModel::resetColors()
{
    QPointer<ThemeViewModel> self(this);
    const std::optional<bool> answer = co_await m_context.messages.showMessage(
        appLocalizations.resetTip(), appLocalizations.tip());
    if (!self || answer != true)
        co_return false;
    // Only the three colour fields return to their defaults; mode, pure black and text scale keep
    // their values.
    write([](ThemeProps &p) {
        const ThemeProps &defaults = defaultThemeProps();
        p.primaryColor = defaults.primaryColor;
        p.primaryColors = defaults.primaryColors;
        p.schemeVariant = defaults.schemeVariant;
    });
    co_return true;
}

void ThemeViewModel::setMarkedColor(std::optional<Argb> color)
{
    // Setting the same mark again emits nothing.
    if (color == m_marked)
        return;
    m_marked = color;
    emit markChanged();
}

bool ThemeViewModel::handleBack()
{
    if (!m_marked)
        return true;
    setMarkedColor(std::nullopt);
    return false;
}

void ThemeViewModel::setPureBlack(bool on)
{
    write([on](ThemeProps &p) { p.pureBlack = on; });
}

void ThemeViewModel::setTextScaleEnabled(bool on)
{
    write([on](ThemeProps &p) { p.textScale.enable = on; });
}

void ThemeViewModel::setTextScale(double scale)
{
    // NaN and infinities are dropped without a write, since clamp would pass NaN through. A finite
    // 2.0 is stored as 1.4.
    if (!std::isfinite(scale))
        return;
    const double held = std::clamp(scale, kMinTextScale, kMaxTextScale);
    write([held](ThemeProps &p) { p.textScale.scale = held; });
}

QString ThemeViewModel::scaleLabel(double scale)
{
    // For example, 1.25 gives lround(125.0) = 125, shown as "125%".
    return QString::number(std::lround(scale * 100)) + u'%';
}

int ThemeViewModel::gridColumns(double width)
{
    // Width 250 gives ceil(2.60) = 3 columns and width 500 gives ceil(5.21) = 6. Any width up to
    // 288, zero included, gets the floor of three columns.
    return std::max(3, int(std::ceil(width / kThemeTileTarget)));
}

double ThemeViewModel::tileSide(double width)
{
    const int n = gridColumns(width);
    // Width 500 gives n = 6 and tiles of (500 - 16 * 5) / 6 = 70. Because the column count rounds
    // up, tiles come out narrower than 96.
    return (width - kThemeTileGap * (n - 1)) / n;
}

QString ThemeViewModel::variantKey(SchemeVariant variant)
{
    return QString::fromStdString(enumName(variant)) + QStringLiteral("Scheme");
}

} // namespace ovra
