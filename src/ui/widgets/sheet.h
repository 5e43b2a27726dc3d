#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "model/enums.h"
#include "ui/widgets/dialog_overlay.h"
#include "ui/widgets/localized_page.h"
#include "ui/widgets/scaffold.h"

class QVBoxLayout;
class QVariantAnimation;

// Secondary content shown the way the window suits: a bottom sheet in a narrow window, a side
// sheet from the right edge in a wider one, or a page. The content builder is told which.

namespace ovra::ui {

enum class SheetType
{
    page,
    bottomSheet,
    sideSheet,
};

struct SheetProps
{
    // Whether a bottom sheet may take the full height of the window.
    bool isScrollControlled = false;
};

struct ExtendProps
{
    // None: 360.
    std::optional<double> maxWidth;
    bool blur = true;
    bool forcePage = false;
};

// Builds the content for how it is shown; `context` is a widget inside the route that shows
// it (the calling widget for a page).
using SheetBuilder = std::function<QWidget *(QWidget *context, SheetType type)>;

// The view mode for a width is ovra::viewModeForWidth (state/app_state_record.h).
// The view mode a call from `context` uses: the installed source when there is one (the shell
// reads the runtime state's view size), else the width of the context's window.
ViewMode viewModeOf(const QWidget *context);
void setViewModeSource(std::function<ViewMode()> source);

// Mobile: a modal bottom sheet; otherwise a side sheet 360 wide over a blurred window. None
// when `context` is in no navigator.
Route *showSheet(QWidget *context, SheetBuilder builder, SheetProps props = {});
// Mobile or forced: a page; otherwise a side sheet `maxWidth` wide, blurred when `blur`.
Route *showExtend(QWidget *context, SheetBuilder builder, ExtendProps props = {});
// The same, awaited (dismissed when nothing could be shown).
QCoro::Task<RouteResult> showSheetAsync(QWidget *context, SheetBuilder builder,
                                        SheetProps props = {});
QCoro::Task<RouteResult> showExtendAsync(QWidget *context, SheetBuilder builder,
                                         ExtendProps props = {});

// The modal bottom sheet: rises from the bottom edge, at most 640 wide and, unless scroll
// controlled, at most 9/16 of the window high.
class BottomSheetRoute : public ModalRoute
{
    Q_OBJECT

public:
    BottomSheetRoute(SheetBuilder builder, SheetProps props, QObject *parent = nullptr);

    QWidget *sheet() const { return m_sheet; }
    // How far the sheet is dragged down from its resting place.
    double dragOffset() const { return m_dragOffset; }

    // A downward drag closes the sheet when it ends past half its height or with a fling
    // faster than this (pixels per second); otherwise the sheet slides back.
    static constexpr double kCloseProgressThreshold = 0.5;
    static constexpr double kMinFlingVelocity = 700;

    // Drag steps from the sheet: moved by `dy`, and released at `velocity` (downward > 0).
    void dragBy(double dy);
    void dragEnd(double velocity);

protected:
    QWidget *buildContent(QWidget *overlay) override;
    void layoutContent(const QRect &area, double value) override;

private:
    SheetBuilder m_builder;
    SheetProps m_props;
    QPointer<QWidget> m_sheet;
    double m_dragOffset = 0;
    QPointer<QVariantAnimation> m_settle;
};

// The content shell every sheet caller uses: an app bar and the body, shaped by the type. The
// title follows the language.
class AdaptiveSheetScaffold : public QWidget
{
    Q_OBJECT

public:
    AdaptiveSheetScaffold(SheetType type, QWidget *body, LocalText title,
                          QList<QWidget *> actions = {}, QWidget *parent = nullptr);

    SheetType type() const { return m_type; }
    CommonAppBar *appBar() const { return m_appBar; }
    QWidget *body() const { return m_body; }
    // The drag handle of a bottom sheet (none otherwise).
    QWidget *dragHandle() const { return m_handle; }
    // The close button of a side sheet without actions (none otherwise).
    QWidget *closeButton() const { return m_close; }

private:
    SheetType m_type;
    QPointer<CommonAppBar> m_appBar;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_handle;
    QPointer<QWidget> m_close;
};

} // namespace ovra::ui
