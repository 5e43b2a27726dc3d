/*
 * Loads the icon font once and draws icons through it, with two fallback tiers. loaded() tries
 * three file locations and keeps the first font that registers with a family name. paint() draws
 * the glyph when available() and hasGlyph() agree. Otherwise it draws a hand-made Glyph for the
 * few icons that have one, and as a last resort a rounded square. setFontDisabled only flips a
 * flag read by available(), so the font stays registered and the fallbacks can be switched on and
 * off.
 */
#include "ui/widgets/material_icon.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>

#include "ui/widgets/icon.h"
#include "ui/widgets/null_status.h"

namespace ovra::ui::material_icons {

namespace {

constexpr auto kFontFile = "MaterialIcons-Regular.ttf";
constexpr auto kSystemFont =
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// Function-local static, so the flag exists before any other static initialiser can read it.
bool &disabledFlag()
{
    static bool disabled = false;
    return disabled;
}

struct Loaded
{
    QString family;
    QRawFont raw;
};

const Loaded &loaded()
{
    // Initialised once on first use. Candidates are tried in order, and a file that opens but
    // fails to register, or has no family, moves on to the next. If none works the family stays
    // empty.
    static const Loaded result = [] {
        Loaded out;
        const QStringList candidates{
            QDir(ThemeAwareSvg::assetRoot()).filePath(QStringLiteral("fonts/%1").arg(kFontFile)),
            QDir(QCoreApplication::applicationDirPath())
                .filePath(QStringLiteral("assets/fonts/%1").arg(kFontFile)),
            QString::fromLatin1(kSystemFont)};
        for (const QString &path : candidates) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray data = file.readAll();
            const int id = QFontDatabase::addApplicationFontFromData(data);
            if (id < 0)
                continue;
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (families.isEmpty())
                continue;
            out.family = families.first();
            // The raw font is only used to ask which characters exist, so its size is immaterial.
            out.raw = QRawFont(data, 24);
            break;
        }
        return out;
    }();
    return result;
}

// Our own drawings for the icons the components cannot do without.
std::optional<Glyph> fallbackGlyph(MaterialIcon icon)
{
    // Several icons share one drawing, for example check and done; icons without one return
    // nullopt.
    switch (icon) {
    case MaterialIcon::add:
        return Glyph::add;
    case MaterialIcon::close:
        return Glyph::close;
    case MaterialIcon::check:
    case MaterialIcon::done:
        return Glyph::check;
    case MaterialIcon::expandMore:
    case MaterialIcon::arrowDropDown:
        return Glyph::expandMore;
    case MaterialIcon::chevronRight:
        return Glyph::chevronRight;
    case MaterialIcon::colorize:
        return Glyph::colorize;
    case MaterialIcon::error:
    case MaterialIcon::warning:
        return Glyph::error;
    case MaterialIcon::myLocation:
        return Glyph::target;
    default:
        return std::nullopt;
    }
}

} // namespace

bool available()
{
    return !disabledFlag() && !loaded().family.isEmpty();
}

QString family()
{
    return available() ? loaded().family : QString();
}

QFont font(double pixelSize)
{
    // Reads the family directly, whether or not available() holds.
    QFont f(loaded().family);
    f.setPixelSize(std::max(1, qRound(pixelSize)));
    // Stops Qt from borrowing a missing glyph from another font.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QString name(MaterialIcon icon)
{
    switch (icon) {
#define OVRA_MATERIAL_ICON_NAME(member, codepoint, text)                                          \
    case MaterialIcon::member:                                                                     \
        return QStringLiteral(text);
        OVRA_MATERIAL_ICONS(OVRA_MATERIAL_ICON_NAME)
#undef OVRA_MATERIAL_ICON_NAME
    }
    // Reached only for values outside the list.
    return {};
}

std::optional<MaterialIcon> fromName(const QString &text)
{
    static const QHash<QString, MaterialIcon> byName = [] {
        QHash<QString, MaterialIcon> out;
#define OVRA_MATERIAL_ICON_ENTRY(member, codepoint, text)                                         \
    out.insert(QStringLiteral(text), MaterialIcon::member);
        OVRA_MATERIAL_ICONS(OVRA_MATERIAL_ICON_ENTRY)
#undef OVRA_MATERIAL_ICON_ENTRY
        return out;
    }();
    const auto it = byName.constFind(text);
    // Exact, case-sensitive lookup in a table built on the first call.
    return it == byName.constEnd() ? std::nullopt : std::optional<MaterialIcon>(*it);
}

bool hasGlyph(MaterialIcon icon)
{
    // The enum value is the codepoint, so it converts straight to the character to test.
    return available() && loaded().raw.supportsCharacter(QChar(char16_t(icon)));
}

void paint(QPainter &painter, MaterialIcon icon, const QRectF &box, const QColor &color)
{
    const double side = std::min(box.width(), box.height());
    if (side <= 0)
        return;
    // The largest centred square in the box, for example 24 by 24 inside a 40 by 24 box.
    const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    if (hasGlyph(icon)) {
        painter.save();
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font(side));
        painter.setPen(color);
        painter.drawText(square, Qt::AlignCenter, QString(QChar(char16_t(icon))));
        painter.restore();
        return;
    }
    if (const auto glyph = fallbackGlyph(icon)) {
        paintGlyph(painter, *glyph, square, color);
        return;
    }
    // No drawing of our own: a small rounded square keeps the layout honest.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, std::max(1.0, side / 12)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(square.adjusted(side / 4, side / 4, -side / 4, -side / 4), side / 10,
                            side / 10);
    painter.restore();
}

QIcon icon(MaterialIcon which, const QColor &color, int size)
{
    // Drawn at twice the resolution, so size 24 gives a 48 by 48 pixmap painted in 24 by 24
    // logical units.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paint(p, which, QRectF(0, 0, size, size), color);
    // The painter must finish before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

void setFontDisabled(bool disabled)
{
    disabledFlag() = disabled;
}

} // namespace ovra::ui::material_icons
