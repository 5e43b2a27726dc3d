#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

// Helpers shared by the view tests: themes to render in, and a check that a widget draws
// something.

namespace ovra::test {

enum class UiTheme
{
    light,
    dark,
    pureBlack,
};

QString uiThemeName(UiTheme theme);

// The data table of a render test over the themes: column "theme" (a UiTheme), a row a theme.
void addThemeRows();

// The data table of a render test: columns "theme" and "component" (ints), one row for every
// theme and every named component, in that order.
void addThemeComponentRows(const QStringList &components);

// Applies the process-wide theme in the given variant (default seed and scheme variant, text
// scale 1).
void applyUiTheme(UiTheme theme);

// Keeps the theme in use and changes only its text scale.
void applyTextScale(double scale);

// Loads a language's catalogue ("en", "ja", "ru", "zh_CN") and lets the language change reach
// the open widgets, as the settings do while pages are open.
void switchLanguageLive(const char *language);

// The widget rendered offscreen at its current size (at least 1 x 1).
QImage renderWidget(QWidget *widget);

// True when the two colours differ by at most 2 in each channel: the same colour, read back
// from a picture.
bool nearColor(const QColor &a, const QColor &b);

// True when the image is non-empty and holds more than one colour.
bool hasContent(const QImage &image);

// Renders the widget and reports why it is blank (empty text when it renders content).
QString renderProblem(QWidget *widget);

} // namespace ovra::test

// Fails the current test when the widget renders empty or in a single colour.
#define OVRA_VERIFY_RENDERS(widget)                                                                \
    do {                                                                                           \
        const QString problem_ = ::ovra::test::renderProblem(widget);                              \
        QVERIFY2(problem_.isEmpty(), qPrintable(problem_));                                        \
    } while (false)
