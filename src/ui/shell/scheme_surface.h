#pragma once

#include <QPainter>
#include <QWidget>

#include "ui/widgets/theme.h"

namespace ovra {

// A plain area in one of the scheme's colours; a theme change (blended by the theme itself)
// repaints it through the palette change.
class SchemeSurface : public QWidget
{
public:
    explicit SchemeSurface(QColor ui::SchemeColors::*role, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_role(role)
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), ui::theme().colors().*m_role);
    }

private:
    QColor ui::SchemeColors::*m_role;
};

} // namespace ovra
