#pragma once

#include "ui/widgets/dialog.h"

// The colour dialog of the theme page: the colour wheel and a preview button in the scheme the
// colour gives, labelled with its hex code. Confirm closes with the colour as a 32-bit ARGB
// value (the wheel keeps the alpha it starts with, 0); Cancel closes with none.

namespace ovra::ui {

class ColorValue;
class FilledButton;
class Palette;

class ThemePaletteDialog : public CommonDialog
{
    Q_OBJECT

public:
    explicit ThemePaletteDialog(QWidget *parent = nullptr);

    ColorValue *color() const { return m_color; }
    Palette *palette() const { return m_palette; }
    // The preview's label now.
    QString previewText() const;
    QAbstractButton *confirmButton() const { return m_confirm; }
    QAbstractButton *cancelButton() const { return m_cancel; }

    struct Parts;

private:
    ThemePaletteDialog(const Parts &parts, QWidget *parent);
    void updatePreview();

    ColorValue *m_color;
    Palette *m_palette;
    QWidget *m_previewSlot;
    QWidget *m_preview = nullptr;
    FilledButton *m_previewButton = nullptr;
    QAbstractButton *m_confirm;
    QAbstractButton *m_cancel;
};

} // namespace ovra::ui
