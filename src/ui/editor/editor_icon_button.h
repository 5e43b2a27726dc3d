#pragma once

#include <QAbstractButton>

#include "ui/widgets/material_icon.h"

// A round icon button of the editor page: plain (the icon in on-surface variant) or tonal
// (secondary container); greyed out while disabled.

namespace ovra::ui {

class EditorIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    EditorIconButton(MaterialIcon icon, int iconSize, int padding, bool tonal = false,
                     QWidget *parent = nullptr);

    MaterialIcon materialIcon() const { return m_icon; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    MaterialIcon m_icon;
    int m_iconSize;
    int m_padding;
    bool m_tonal;
    bool m_hovered = false;
};

} // namespace ovra::ui
