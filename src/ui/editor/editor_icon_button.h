#pragma once

#include "ui/widgets/icon_button.h"

// A round icon button of the editor page: plain (the icon in on-surface variant) or tonal
// (secondary container); greyed out while disabled.

namespace ovra::ui {

class EditorIconButton : public RoundIconButton
{
    Q_OBJECT

public:
    EditorIconButton(MaterialIcon icon, int iconSize, int padding, bool tonal = false,
                     QWidget *parent = nullptr);
};

} // namespace ovra::ui
