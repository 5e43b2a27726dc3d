#pragma once

#include <optional>

#include "ui/widgets/kit_button.h"
#include "ui/widgets/localized_page.h"
#include "ui/widgets/material_icon.h"

// The compact filled and tonal buttons of the app bars: a text button 32 high, or a round icon
// button 32 across.

namespace ovra::ui {

class FilledButton : public KitButton
{
    Q_OBJECT

public:
    enum class Style
    {
        filled, // primary
        tonal,  // secondary container
        text,   // no fill, primary text (or the colour set)
    };

    FilledButton(const QString &text, Style style, QWidget *parent = nullptr);
    FilledButton(MaterialIcon icon, Style style, QWidget *parent = nullptr);
    // A catalogue text, read again after every language change.
    FilledButton(CatalogueText text, Style style, QWidget *parent = nullptr);

    Style style() const { return m_style; }
    std::optional<MaterialIcon> materialIcon() const { return m_icon; }
    void setMaterialIcon(MaterialIcon icon);
    // Replaces the text colour of a text button (none: primary).
    void setForeground(std::optional<QColor> color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    std::optional<MaterialIcon> m_icon;
    std::optional<QColor> m_foreground;
};

} // namespace ovra::ui
