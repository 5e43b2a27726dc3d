#pragma once

#include <optional>

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include "common/color_ext.h"
#include "model/config_props.h"
#include "viewmodel/view_model_context.h"

// The theme page: the theme mode, the primary colour with its list (add, delete, reset), the
// scheme variant, pure black and the text scale, each written through the theme notifier at
// once as a copy of its current record with only its own fields changed. Each part tells its
// own change, so a row follows only what it shows. The colour marked for deletion (a long
// press) is the page's own state.

namespace ovra {

class ThemeViewModel : public QObject
{
    Q_OBJECT

public:
    // The slider's range.
    static constexpr double kMinTextScale = 0.8;
    static constexpr double kMaxTextScale = 1.4;

    explicit ThemeViewModel(const ViewModelContext &context, QObject *parent = nullptr);

    const ThemeProps &props() const;

    ThemeMode themeMode() const { return props().themeMode; }
    void setThemeMode(ThemeMode mode);

    std::optional<Argb> primaryColor() const { return props().primaryColor; }
    const QList<Argb> &primaryColors() const { return props().primaryColors; }
    SchemeVariant schemeVariant() const { return props().schemeVariant; }
    // Primary colour, colour list and scheme variant all at their defaults.
    bool colorDefaultsHold() const;
    // None: follow the system colour. Clears the mark.
    void selectColor(std::optional<Argb> color);
    void setSchemeVariant(SchemeVariant variant);
    // Appends the colour unless the list holds the same 32-bit value (then tells so and
    // changes nothing). True when added.
    bool addColor(Argb color);
    // Each asks first; only Confirm writes. True when written.
    QCoro::Task<bool> deleteMarkedColor();
    QCoro::Task<bool> resetColors();

    // The colour marked for deletion (delete mode while set).
    std::optional<Argb> markedColor() const { return m_marked; }
    void setMarkedColor(std::optional<Argb> color);
    bool isDeleteMode() const { return m_marked.has_value(); }
    // A back action: clears a mark and keeps the page (false), else the page may close.
    bool handleBack();

    bool pureBlack() const { return props().pureBlack; }
    void setPureBlack(bool on);

    const TextScale &textScale() const { return props().textScale; }
    void setTextScaleEnabled(bool on);
    // Held within the slider's range.
    void setTextScale(double scale);
    // "100%" for 1.0: the scale in per cent, rounded half away from zero.
    static QString scaleLabel(double scale);

    // The colour grid: max(3, ceil(width / 96)) columns, tiles (width - 16 (n - 1)) / n wide.
    static int gridColumns(double width);
    static double tileSide(double width);

    // The message key of a variant's name ("contentScheme").
    static QString variantKey(SchemeVariant variant);

signals:
    void themeModeChanged();
    void colorsChanged();
    void pureBlackChanged();
    void textScaleChanged();
    void markChanged();

private:
    template <class F> void write(F &&change);
    void propsChanged();

    ViewModelContext m_context;
    std::optional<Argb> m_marked;
    ThemeProps m_seen;
};

} // namespace ovra
