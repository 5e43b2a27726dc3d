#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "ui/widgets/dialog_overlay.h"

// The modal side sheet: slides in from the right edge over a dimmed (and optionally blurred)
// window, 300 ms in and 200 ms out along the standard-decelerate curve.

namespace ovra::ui {

// Builds the sheet's content; `context` is a widget inside the sheet's route.
using SideSheetBuilder = std::function<QWidget *(QWidget *context)>;

// The sheet's surface: square corners, no shadow, the given background.
class SideSheet : public QWidget
{
    Q_OBJECT

public:
    SideSheet(QWidget *content, QColor background, double maxWidth, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    double maxWidth() const { return m_maxWidth; }
    void setBackground(QColor color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_content;
    QColor m_background;
    double m_maxWidth;
};

class ModalSideSheetRoute : public ModalRoute
{
    Q_OBJECT

public:
    ModalSideSheetRoute(SideSheetBuilder builder, double maxWidth, bool blur,
                        QObject *parent = nullptr);

    SideSheet *sheet() const { return m_sheet; }
    double maxWidth() const { return m_maxWidth; }

    // Where the sheet's left edge sits for an animation value: the layout's width less the
    // sheet's width times the standard-decelerate curve of the value (either direction).
    static double sheetX(double layoutWidth, double sheetWidth, double animationValue);

protected:
    QWidget *buildContent(QWidget *overlay) override;
    void layoutContent(const QRect &area, double value) override;

private:
    SideSheetBuilder m_builder;
    double m_maxWidth;
    QPointer<SideSheet> m_sheet;
};

// Pushes a side sheet on the navigator of `context`; none when `context` is in no navigator.
// The route completes with what the content pops it with, dismissed by the barrier.
ModalSideSheetRoute *showModalSideSheet(QWidget *context, SideSheetBuilder builder,
                                        double maxWidth = 360, bool blur = false);

} // namespace ovra::ui
