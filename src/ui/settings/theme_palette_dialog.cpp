/*
 * Builds the colour-picking dialog of the theme page. Parts::make creates the content and buttons
 * before the CommonDialog base is constructed, because the base takes them as constructor
 * arguments; the delegating constructor then keeps pointers to those parts. The Palette edits a
 * shared ColorValue, and each change of that value rebuilds the preview: a PrimaryColorBox seeded
 * from the colour, holding a button labelled with its hex code. Confirm closes with the colour's
 * rgba as a uint; Cancel closes with no result.
 */
#include "ui/settings/theme_palette_dialog.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "common/color_ext.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/color_value.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {
namespace {

// The preview: a filled button in the primary colours of the scheme around it (the one the
// PrimaryColorBox seeds), not the application's.
class PalettePreviewButton : public FilledButton
{
public:
    using FilledButton::FilledButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const SchemeColors &c = schemeColorsOf(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the antialiased edge inside the widget, and a corner radius
        // of half the height gives round ends.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
        p.fillPath(shape, c.primary);
        p.setFont(theme().labelLarge().font);
        p.setPen(c.onPrimary);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// "#RRGGBB", the alpha left out.
QString paletteHex(const QColor &color)
{
    // For example, red 255, green 128, blue 0 gives "#FF8000".
    return QString::asprintf("#%02X%02X%02X", color.red(), color.green(), color.blue());
}

} // namespace

struct ThemePaletteDialog::Parts
{
    QWidget *content = nullptr;
    ColorValue *color = nullptr;
    Palette *palette = nullptr;
    QWidget *previewSlot = nullptr;
    TextButton *cancel = nullptr;
    TextButton *confirm = nullptr;

    static Parts make()
    {
        Parts parts;
        parts.content = new QWidget;
        // Transparent black: the wheel keeps this alpha for every colour it gives.
        parts.color = new ColorValue(QColor::fromRgba(0x00000000), parts.content);
        auto *column = new QVBoxLayout(parts.content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addSpacing(8);
        parts.palette = new Palette(parts.color);
        parts.palette->setFixedSize(250, 250);
        column->addWidget(parts.palette, 0, Qt::AlignHCenter);
        column->addSpacing(24);
        parts.previewSlot = new QWidget;
        auto *slot = new QVBoxLayout(parts.previewSlot);
        slot->setContentsMargins(0, 0, 0, 0);
        column->addWidget(parts.previewSlot, 0, Qt::AlignHCenter);
        parts.cancel = new TextButton(&AppLocalizations::cancel);
        parts.confirm = new TextButton(&AppLocalizations::confirm);
        return parts;
    }
};

// Delegates so that the parts exist before the base constructor runs.
ThemePaletteDialog::ThemePaletteDialog(QWidget *parent)
    : ThemePaletteDialog(Parts::make(), parent)
{
}

ThemePaletteDialog::ThemePaletteDialog(const Parts &parts, QWidget *parent)
    : CommonDialog(&AppLocalizations::palette, parts.content, {parts.cancel, parts.confirm},
                   std::nullopt, parent)
    , m_color(parts.color)
    , m_palette(parts.palette)
    , m_previewSlot(parts.previewSlot)
    , m_confirm(parts.confirm)
    , m_cancel(parts.cancel)
{
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { close(RouteResult::none()); });
    connect(m_confirm, &QAbstractButton::clicked, this, [this] {
        // The colour travels as a QRgb in a uint, so the receiver reads it back with toUInt.
        close(RouteResult::of(QVariant(uint(m_color->value().rgba()))));
    });
    connect(m_color, &ColorValue::changed, this, &ThemePaletteDialog::updatePreview);
    // Builds the first preview by hand; the connection above only reacts to later changes, so
    // without this call the slot would stay empty.
    updatePreview();
}

QString ThemePaletteDialog::previewText() const
{
    // Empty when no preview button exists; the constructor builds one through updatePreview.
    return m_previewButton ? m_previewButton->text() : QString();
}

void ThemePaletteDialog::updatePreview()
{
    // The preview wears the scheme the colour seeds; a new colour builds a new box.
    delete m_preview;
    const QColor color = m_color->value();
    m_previewButton = new PalettePreviewButton(paletteHex(color), FilledButton::Style::filled);
    m_previewButton->setFocusPolicy(Qt::NoFocus);
    // The box supplies the scheme seeded by this colour, which PalettePreviewButton reads through
    // schemeColorsOf when it paints.
    m_preview = new PrimaryColorBox(Argb(color.rgba()), m_previewButton);
    m_previewSlot->layout()->addWidget(m_preview);
}

} // namespace ovra::ui
