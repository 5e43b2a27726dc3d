#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "common/color_ext.h"
#include "state/derived_theme.h"
#include "ui/widgets/theme.h"

// The scheme a widget paints with (the application theme, or the one a PrimaryColorBox around
// it generates), and the primary-colour preview tile of the theme settings.

namespace ovra::ui {

class CommonCard;

// The colours in force for `widget`: those of the nearest PrimaryColorBox above it, else the
// application theme's.
const SchemeColors &schemeColorsOf(const QWidget *widget);

// Gives everything inside it the scheme generated from a primary colour, for the current
// theme's brightness and scheme variant. Without a colour (and with `ignoreConfig`) the seed is
// the system's: its palette's primary for the brightness, else its accent colour; never the
// primary colour the user chose.
class PrimaryColorBox : public QWidget
{
    Q_OBJECT

public:
    // The system colours captured at start-up; the shell installs them (until then: no palette
    // and the default accent colour).
    static void setSystemColors(const SystemColors &colors);
    static const SystemColors &systemColors();
    // The seed of a box without a colour that ignores the configuration, for a brightness.
    static Argb systemSeed(Brightness brightness);

    explicit PrimaryColorBox(std::optional<Argb> primaryColor, QWidget *child = nullptr,
                             bool ignoreConfig = true, QWidget *parent = nullptr);

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    std::optional<Argb> primaryColor() const { return m_primaryColor; }
    const SchemeColors &colors() const { return m_colors; }
    const ColorScheme &scheme() const { return m_scheme; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();

    std::optional<Argb> m_primaryColor;
    bool m_ignoreConfig;
    QWidget *m_child = nullptr;
    ColorScheme m_scheme;
    SchemeColors m_colors;
    bool m_built = false;
    Argb m_seed = 0;
    SchemeVariant m_variant{};
};

// The square preview of a primary colour: a plain card holding a 72 x 72 swatch of the
// generated primary, secondary and tertiary, the selected mark while selected, and a
// colour-picker badge when the box stands for the system colour.
class ColorSchemeBox : public QWidget
{
    Q_OBJECT

public:
    ColorSchemeBox(std::optional<Argb> primaryColor, bool selected, std::function<void()> onPressed,
                   QWidget *parent = nullptr);

    CommonCard *card() const { return m_card; }
    PrimaryColorBox *colorBox() const { return m_box; }
    bool hasPickerBadge() const { return m_badge != nullptr; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    PrimaryColorBox *m_box;
    CommonCard *m_card;
    QWidget *m_badge = nullptr;
};

} // namespace ovra::ui
