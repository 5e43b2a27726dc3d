#pragma once

#include <QProxyStyle>

class QMenu;

// The kit's look for the stock widgets a page still holds (scroll bars, focus frames, push
// buttons, menus), so that none of them falls back to the desktop's own look inside the drawn
// interface.

namespace ovra::ui {

class KitStyle : public QProxyStyle
{
    Q_OBJECT

public:
    KitStyle();

    // Makes the kit style the application's style (once; later calls change nothing).
    static void install();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl sub, const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
};

// Whether a focused widget shows its focus ring: only while the focus is being moved with the
// keyboard (a click that focuses a control shows none), as desktop users expect.
bool showsFocusRing(const QWidget *widget);

// Gives a stock menu (a drop-down's list) the kit's popup look in the current theme.
void applyMenuLook(QMenu *menu);

} // namespace ovra::ui
