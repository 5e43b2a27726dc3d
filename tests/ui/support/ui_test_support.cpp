/*
 * Shared helpers for view tests. They name and apply the three themes, change only the text scale,
 * and switch language while widgets are open. They also render a widget offscreen and report
 * whether it draws more than one colour. Finally they fill QTest data tables with a row per theme,
 * or a row per theme and component. Theme changes go through the process-wide ui::Theme instance,
 * so each call replaces what earlier calls set.
 */
#include "ui_test_support.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include "l10n/app_localizations.h"
#include "l10n/locale_names.h"
#include "ui/widgets/theme.h"

namespace ovra::test {

QString uiThemeName(UiTheme theme)
{
    switch (theme) {
    case UiTheme::light:
        return QStringLiteral("light");
    case UiTheme::dark:
        return QStringLiteral("dark");
    case UiTheme::pureBlack:
        return QStringLiteral("pureBlack");
    }
    // Reached only for a value outside the three enumerators; it gives an empty name.
    return {};
}

void applyUiTheme(UiTheme theme)
{
    ui::ThemeSettings settings;
    // pureBlack is dark mode with the pureBlack flag set; light alone turns the flag off.
    settings.mode = theme == UiTheme::light ? ThemeMode::light : ThemeMode::dark;
    settings.pureBlack = theme == UiTheme::pureBlack;
    settings.textScale = 1.0;
    // Settings start from a fresh ThemeSettings, so every field not set here takes its default,
    // and the text scale always returns to 1.
    ui::Theme::instance().apply(settings);
}

void applyTextScale(double scale)
{
    // Starts from the settings in use, so the mode and pureBlack flag survive and only the scale
    // changes.
    ui::ThemeSettings settings = ui::Theme::instance().settings();
    settings.textScale = scale;
    ui::Theme::instance().apply(settings);
}

void switchLanguageLive(const char *language)
{
    AppLocalizations::load(l10n::Locale{QString::fromLatin1(language), std::nullopt, std::nullopt});
    // postEvent only queues the change; the loop below lets it and the events it sets off be
    // delivered.
    QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
    // The change reaches the widgets as posted events and each view reads its texts once all
    // of them have had theirs: a few turns of the event loop, however busy the machine.
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
    QTest::qWait(30);
}

QImage renderWidget(QWidget *widget)
{
    // A widget with no width or height would grab to an empty image, so it is first sized to its
    // hint, at least 1 x 1.
    if (widget->width() <= 0 || widget->height() <= 0)
        widget->resize(widget->sizeHint().expandedTo(QSize(1, 1)));
    widget->ensurePolished();
    return widget->grab().toImage();
}

bool nearColor(const QColor &a, const QColor &b)
{
    // Alpha is not compared. For example, (10,20,30) against (12,18,31) differs by at most 2 in
    // each channel and counts as near.
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

bool hasContent(const QImage &image)
{
    if (image.isNull() || image.width() == 0 || image.height() == 0)
        return false;
    // Converted so each scan line can be read as QRgb values, whatever the source format.
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    // Each pixel is compared with the top-left one, alpha included; the first difference proves
    // there is content.
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (line[x] != first)
                return true;
        }
    }
    return false;
}

QString renderProblem(QWidget *widget)
{
    const QImage image = renderWidget(widget);
    // The empty case is checked first, so an empty image is never reported as a single colour.
    if (image.isNull() || image.size().isEmpty())
        return QStringLiteral("%1 rendered an empty image").arg(widget->metaObject()->className());
    if (!hasContent(image))
        return QStringLiteral("%1 rendered a single colour (%2x%3)")
            .arg(widget->metaObject()->className())
            .arg(image.width())
            .arg(image.height());
    return {};
}

void addThemeRows()
{
    QTest::addColumn<UiTheme>("theme");
    for (UiTheme theme : {UiTheme::light, UiTheme::dark, UiTheme::pureBlack})
        QTest::newRow(qPrintable(uiThemeName(theme))) << theme;
}

void addThemeComponentRows(const QStringList &components)
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<int>("component");
    // UiTheme(t) casts 0..2 to light, dark and pureBlack. Rows are theme-major: with components
    // {"a","b"} the rows are "light a", "light b", "dark a", "dark b", "pureBlack a", "pureBlack
    // b". Unlike addThemeRows, both columns hold ints.
    for (int t = 0; t < 3; ++t) {
        for (int c = 0; c < components.size(); ++c) {
            QTest::newRow(
                qPrintable(QStringLiteral("%1 %2").arg(uiThemeName(UiTheme(t)), components[c])))
                << t << c;
        }
    }
}

} // namespace ovra::test
