#include "ui/widgets/theme.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QWidget>

#include "common/num_ext.h"
#include "common/timing.h"
#include "l10n/message_lookup.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/color_scheme_box.h"

namespace ovra::ui {

namespace {

struct TypeScale
{
    int size;
    int lineHeight;
    int weight;
};

// Sizes, line heights and weights of the type scale, in logical pixels.
constexpr std::array<TypeScale, 15> kTypeScale{{
    {57, 64, 400}, // displayLarge
    {45, 52, 400}, // displayMedium
    {36, 44, 400}, // displaySmall
    {32, 40, 400}, // headlineLarge
    {28, 36, 400}, // headlineMedium
    {24, 32, 400}, // headlineSmall
    {22, 28, 400}, // titleLarge
    {16, 24, 500}, // titleMedium
    {14, 20, 500}, // titleSmall
    {16, 24, 400}, // bodyLarge
    {14, 20, 400}, // bodyMedium
    {12, 16, 400}, // bodySmall
    {14, 20, 500}, // labelLarge
    {12, 16, 500}, // labelMedium
    {11, 16, 500}, // labelSmall
}};

constexpr double kMinTextScale = 0.8;
constexpr double kMaxTextScale = 1.4;

QFont::Weight qtWeight(int weight)
{
    return static_cast<QFont::Weight>(weight);
}

QString baseFamily()
{
    // The platform's UI font, taken once before the theme replaces the application font. The
    // family that draws it, not its name: a name like "Sans Serif" is only an alias that the
    // system resolves when it is the one family asked for.
    static const QString family = QFontInfo(QGuiApplication::font()).family();
    return family;
}

// The face for Han characters: Japanese texts want the Japanese forms, every other language
// the Simplified Chinese ones (the Chinese texts shown in any language, and most names). The
// first installed of the faces: Debian's Noto CJK, else the faces Windows ships.
QString hanFamily(const QString &localeName)
{
    static const QStringList japanese{QStringLiteral("Noto Sans CJK JP"),
                                      QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI")};
    static const QStringList chinese{QStringLiteral("Noto Sans CJK SC"),
                                     QStringLiteral("Microsoft YaHei UI")};
    const bool isJapanese =
        localeName == QLatin1String("ja") || localeName.startsWith(QLatin1String("ja_"));
    static QHash<bool, QString> found;
    const auto known = found.constFind(isJapanese);
    if (known != found.cend())
        return *known;
    QString family;
    for (const QString &candidate : isJapanese ? japanese : chinese) {
        if (QFontDatabase::hasFamily(candidate)) {
            family = candidate;
            break;
        }
    }
    found.insert(isJapanese, family);
    return family;
}

// The families of the program's texts for a language: the UI font, then the Han face; the
// system's fallback fonts follow for everything else.
QStringList familiesFor(const QString &localeName)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {QGuiApplication::font().family()}; // no font database yet
    QStringList families{baseFamily()};
    const QString han = hanFamily(localeName);
    if (!han.isEmpty() && han != families.first())
        families << han;
    return families;
}

QPalette buildPalette(const SchemeColors &c)
{
    QPalette p;
    const auto set = [&p](QPalette::ColorRole role, const QColor &color) {
        p.setColor(QPalette::All, role, color);
    };
    set(QPalette::Window, c.surface);
    set(QPalette::WindowText, c.onSurface);
    set(QPalette::Base, c.surface);
    set(QPalette::AlternateBase, c.surfaceContainerLow);
    set(QPalette::Text, c.onSurface);
    set(QPalette::PlaceholderText, c.onSurfaceVariant);
    set(QPalette::Button, c.surfaceContainerLow);
    set(QPalette::ButtonText, c.primary);
    set(QPalette::BrightText, c.error);
    set(QPalette::Highlight, c.primary);
    set(QPalette::HighlightedText, c.onPrimary);
    set(QPalette::ToolTipBase, c.inverseSurface);
    set(QPalette::ToolTipText, c.inverseOnSurface);
    set(QPalette::Link, c.primary);
    set(QPalette::LinkVisited, c.tertiary);
    set(QPalette::Light, c.surfaceBright);
    set(QPalette::Midlight, c.surfaceContainerHigh);
    set(QPalette::Mid, c.outlineVariant);
    set(QPalette::Dark, c.outline);
    set(QPalette::Shadow, c.shadow);
    // Disabled content at 38 %, the same shade the components use.
    const QColor disabled = withAlpha(c.onSurface, 97);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                            QPalette::HighlightedText, QPalette::PlaceholderText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    p.setColor(QPalette::Disabled, QPalette::Button, withAlpha(c.onSurface, 31));
    p.setColor(QPalette::Disabled, QPalette::Highlight, withAlpha(c.onSurface, 31));
    return p;
}

} // namespace

namespace curves {

QEasingCurve cubic(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

QEasingCurve linear()
{
    return QEasingCurve(QEasingCurve::Linear);
}

QEasingCurve ease()
{
    return cubic(0.25, 0.1, 0.25, 1.0);
}

QEasingCurve easeIn()
{
    return cubic(0.42, 0.0, 1.0, 1.0);
}

QEasingCurve easeInOut()
{
    return cubic(0.42, 0.0, 0.58, 1.0);
}

QEasingCurve easeOut()
{
    return cubic(0.0, 0.0, 0.58, 1.0);
}

QEasingCurve easeOutBack()
{
    return cubic(0.175, 0.885, 0.32, 1.275);
}

QEasingCurve fastOutSlowIn()
{
    return cubic(0.4, 0.0, 0.2, 1.0);
}

QEasingCurve standardDecelerate()
{
    return cubic(0.0, 0.0, 0.0, 1.0);
}

double flipped(const QEasingCurve &curve, double t)
{
    return 1.0 - curve.valueForProgress(1.0 - t);
}

} // namespace curves

QColor toQColor(Argb argb)
{
    return QColor::fromRgba(argb);
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(std::clamp(alpha, 0, 255));
    return color;
}

SchemeColors SchemeColors::from(const ColorScheme &scheme)
{
    SchemeColors colors;
#define OVRA_SCHEME_COLOR_COPY(name) colors.name = toQColor(scheme.name);
    OVRA_SCHEME_ROLES(OVRA_SCHEME_COLOR_COPY)
#undef OVRA_SCHEME_COLOR_COPY
    return colors;
}

QColor lerpColor(const QColor &a, const QColor &b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto mix = [t](int x, int y) { return qRound(x + (y - x) * t); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

SchemeColors SchemeColors::lerp(const SchemeColors &a, const SchemeColors &b, double t)
{
    SchemeColors colors;
#define OVRA_SCHEME_COLOR_LERP(name) colors.name = lerpColor(a.name, b.name, t);
    OVRA_SCHEME_ROLES(OVRA_SCHEME_COLOR_LERP)
#undef OVRA_SCHEME_COLOR_LERP
    return colors;
}

TextStyle TextStyle::withColor(const QColor &c) const
{
    TextStyle s = *this;
    s.color = c;
    s.role = nullptr;
    s.alpha = c.alpha();
    return s;
}

TextStyle TextStyle::withColor(SchemeRole r) const
{
    TextStyle s = *this;
    s.role = r;
    s.alpha = 255;
    s.color = theme().colors().*r;
    return s;
}

TextStyle TextStyle::withPixelSize(double size) const
{
    TextStyle s = *this;
    s.font.setPixelSize(std::max(1, qRound(size)));
    return s;
}

TextStyle TextStyle::adjustSize(int n) const
{
    return withPixelSize(font.pixelSize() + n);
}

TextStyle TextStyle::toSoftBold() const
{
    TextStyle s = *this;
    s.font.setWeight(QFont::Medium);
    return s;
}

TextStyle TextStyle::toBold() const
{
    TextStyle s = *this;
    s.font.setWeight(QFont::Bold);
    return s;
}

TextStyle TextStyle::toLight() const
{
    TextStyle s = *this;
    s.alpha = 204;
    if (s.color.isValid())
        s.color = withAlpha(s.color, 204);
    return s;
}

TextStyle TextStyle::toLighter() const
{
    TextStyle s = *this;
    s.alpha = 153;
    if (s.color.isValid())
        s.color = withAlpha(s.color, 153);
    return s;
}

QColor ThemeColor::resolve() const
{
    return m_role ? theme().colors().*m_role : m_color;
}

QColor TextStyle::colorFor(const QWidget *widget) const
{
    if (!role)
        return color;
    return withAlpha(widget ? schemeColorsOf(widget).*role : theme().colors().*role, alpha);
}

namespace {

// Keeps a styled widget on its style across theme changes: the colour on its scheme role and
// the font on the text scale and the text families. A hidden widget catches up when it is shown
// again, so a theme blend restyles only what is on screen.
class TextStyleFollower : public QObject
{
public:
    explicit TextStyleFollower(QWidget *widget)
        : QObject(widget)
        , m_widget(widget)
    {
        setObjectName(QStringLiteral("textStyleFollower"));
        connect(&Theme::instance(), &Theme::changed, this, [this] {
            // New families reach hidden widgets at once: one measuring its text in the old
            // families would bring the old fallback face back for its font size.
            const bool newFamilies = m_style.font.families() == m_families &&
                                     m_widget->font().families() == m_families &&
                                     theme().textFamilies() != m_families;
            if (m_widget->isVisible() || newFamilies)
                apply();
            else
                m_stale = true;
        });
        widget->installEventFilter(this);
    }

    static TextStyleFollower *of(QWidget *widget)
    {
        return widget->findChild<TextStyleFollower *>(QStringLiteral("textStyleFollower"),
                                                      Qt::FindDirectChildrenOnly);
    }

    void follow(const TextStyle &style)
    {
        m_style = style;
        m_scale = theme().textScale();
        m_families = theme().textFamilies();
        m_stale = false;
    }

    void apply()
    {
        m_stale = false;
        const double scale = theme().textScale();
        const bool rescale = scale != m_scale && m_style.font.pixelSize() > 0;
        // A style in the theme's families takes those of the language shown now.
        const bool refamily =
            m_style.font.families() == m_families && theme().textFamilies() != m_families;
        if (rescale || refamily) {
            QFont font = m_style.font;
            if (rescale)
                font.setPixelSize(std::max(1, qRound(m_style.font.pixelSize() * scale / m_scale)));
            if (refamily)
                font.setFamilies(theme().textFamilies());
            if (m_widget->font() != font)
                m_widget->setFont(font);
        }
        if (m_style.role)
            setTextColor(m_widget, m_style.colorFor(m_widget));
    }

    static void setTextColor(QWidget *widget, const QColor &color)
    {
        QPalette p = widget->palette();
        if (p.color(QPalette::WindowText) == color && p.color(QPalette::Text) == color &&
            p.isBrushSet(QPalette::Active, QPalette::WindowText))
            return;
        p.setColor(QPalette::WindowText, color);
        p.setColor(QPalette::Text, color);
        widget->setPalette(p);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Show && m_stale)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_widget;
    TextStyle m_style;
    double m_scale = 1.0;
    QStringList m_families;
    bool m_stale = false;
};

} // namespace

void TextStyle::applyTo(QWidget *widget) const
{
    widget->setFont(font);
    TextStyleFollower *follower = TextStyleFollower::of(widget);
    if (!follower)
        follower = new TextStyleFollower(widget);
    follower->follow(*this);
    TextStyleFollower::setTextColor(widget, colorFor(widget));
}

Theme &Theme::instance()
{
    static Theme *theme = new Theme;
    return *theme;
}

Theme::Theme()
{
    m_blend.setStartValue(0.0);
    m_blend.setEndValue(1.0);
    connect(&m_blend, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        if (m_blend.state() == QAbstractAnimation::Running)
            publish(SchemeColors::lerp(m_fromColors, m_toColors, v.toDouble()));
    });
    connect(&m_blend, &QVariantAnimation::finished, this, [this] { publish(m_toColors); });
    rebuild(true);
}

bool Theme::eventFilter(QObject *watched, QEvent *event)
{
    // The program's language changed: the Han face may be another one.
    if (event->type() == QEvent::LanguageChange && watched == QCoreApplication::instance() &&
        familiesFor(intl::currentLocale()) != m_families) {
        rebuild(true);
        // After the styled widgets took the new families: a font measured in the meantime
        // may have fixed a fallback face of the old ones.
        app_fonts::chooseFallbacksAgain();
    }
    return QObject::eventFilter(watched, event);
}

void Theme::apply(const ThemeSettings &settings, ThemeChange change)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    rebuild(false, change);
}

bool Theme::isAnimating() const
{
    return m_blend.state() == QAbstractAnimation::Running;
}

void Theme::setSystemBrightness(Brightness brightness, ThemeChange change)
{
    if (brightness == m_systemBrightness)
        return;
    m_systemBrightness = brightness;
    if (m_settings.mode == ThemeMode::system)
        rebuild(false, change);
}

void Theme::rebuild(bool force, ThemeChange change)
{
    Brightness brightness = m_systemBrightness;
    if (m_settings.mode == ThemeMode::light)
        brightness = Brightness::light;
    else if (m_settings.mode == ThemeMode::dark)
        brightness = Brightness::dark;

    ColorScheme scheme = schemeFromSeed(m_settings.seedColor, m_settings.variant, brightness);
    if (brightness == Brightness::dark)
        scheme = ColorSchemeExtension::toPureBlack(scheme, m_settings.pureBlack);
    const double scale = std::clamp(m_settings.textScale, kMinTextScale, kMaxTextScale);

    const QStringList families = familiesFor(intl::currentLocale());
    const bool same =
        !force && scheme == m_scheme && scale == m_textScale && families == m_families;
    const SchemeColors target = SchemeColors::from(scheme);
    // A change that leaves the colours alone has nothing to blend.
    const bool blend = change == ThemeChange::animated && !same && !(scheme == m_scheme);
    m_scheme = scheme;
    m_textScale = scale;
    setCurrentTextScaleFactor(scale);
    if (!m_followsLanguage && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_followsLanguage = true;
    }
    m_families = families;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setFont(text(TextRole::bodyMedium).font);

    m_blend.stop();
    if (blend) {
        // From what is on screen now, which may itself be part way through a blend.
        m_fromColors = m_colors;
        m_toColors = target;
        m_blend.setDuration(std::max(1, int(timing::kThemeChangeDuration.ms())));
        m_blend.start();
        return;
    }
    m_colors = target;
    m_palette = buildPalette(m_colors);
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setPalette(m_palette);
    if (!same)
        emitChanged();
}

void Theme::publish(const SchemeColors &colors)
{
    m_colors = colors;
    m_palette = buildPalette(m_colors);
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setPalette(m_palette);
    emitChanged();
}

void Theme::emitChanged()
{
    // A widget may change the theme again in answer; the flag stays up until the outer
    // change is told.
    const bool outer = !m_changing;
    m_changing = true;
    const auto done = qScopeGuard([this, outer] {
        if (outer)
            m_changing = false;
    });
    emit changed();
}

QColor Theme::darken3PrimaryContainer() const
{
    const Argb base = m_scheme.primaryContainer ? m_scheme.primaryContainer : m_scheme.primary;
    return toQColor(ColorExtension::blendDarken(base, isDark(), 0.3));
}

QColor Theme::darken2SecondaryContainer() const
{
    const Argb base =
        m_scheme.secondaryContainer ? m_scheme.secondaryContainer : m_scheme.secondary;
    return toQColor(ColorExtension::blendDarken(base, isDark(), 0.2));
}

TextStyle Theme::text(TextRole role) const
{
    const TypeScale &t = kTypeScale[static_cast<std::size_t>(role)];
    TextStyle style;
    style.font = QFont(m_families);
    style.font.setPixelSize(std::max(1, qRound(t.size * m_textScale)));
    style.font.setWeight(qtWeight(t.weight));
    style.role = &SchemeColors::onSurface;
    style.color = m_colors.onSurface;
    style.lineHeight = t.lineHeight * m_textScale;
    return style;
}

double Theme::ap(double length) const
{
    return NumExt::ap(length, m_textScale);
}

} // namespace ovra::ui
