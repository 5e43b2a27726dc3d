/*
 * Provides the surface and route of the modal side sheet. When shown, ModalSideSheetRoute wraps
 * the builder's content in a SideSheet, keeps its background in step with the theme's surface
 * colour and, on each layout, places it against the area's right edge according to its animation
 * value. showModalSideSheet creates the route and pushes it on the context's navigator. An
 * accessibility factory, installed once, makes SideSheet widgets report the dialog role.
 */
#include "ui/widgets/side_sheet.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

// Assistive tools hear the sheet as a dialog.
QAccessibleInterface *sideSheetAccessible(const QString &className, QObject *object)
{
    // Only objects whose class name is exactly SideSheet's are matched; null for everything else
    // leaves them to the other factories.
    if (className == QLatin1String(SideSheet::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
    return nullptr;
}

} // namespace

SideSheet::SideSheet(QWidget *content, QColor background, double maxWidth, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_background(background)
    , m_maxWidth(maxWidth)
{
    // The initializer of a function-local static runs once, so the factory is installed on the
    // first SideSheet constructed and never again.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(sideSheetAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled)
    setObjectName(QStringLiteral("sideSheet"));
    // The sheet names its route with the toolkit's dialog label (none on Apple systems, where
    // the route is announced by the system).
#if defined(Q_OS_MACOS) || defined(Q_OS_IOS)
    setAccessibleName(QString());
#else
    setAccessibleName(QStringLiteral("Dialog"));
#endif
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
}

void SideSheet::setBackground(QColor color)
{
    m_background = color;
    update();
}

void SideSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
}

ModalSideSheetRoute::ModalSideSheetRoute(SideSheetBuilder builder, double maxWidth, bool blur,
                                         QObject *parent)
    : ModalRoute(parent)
    , m_builder(std::move(builder))
    , m_maxWidth(maxWidth)
{
    setBarrier(QColor(0, 0, 0, 0x8A), true, curves::ease());
    // The toolkit's own scrim texts (not the application's messages).
    setBarrierSemantics(QStringLiteral("Scrim"), QStringLiteral("Close Bottom Sheet"));
    setBlurBackground(blur);
    setDurations(timing::kSideSheetEnterDuration, timing::kSideSheetExitDuration);
}

double ModalSideSheetRoute::sheetX(double layoutWidth, double sheetWidth, double animationValue)
{
    // Example: a 1000-wide layout and a 360-wide sheet give 1000 at t = 0, just past the right
    // edge, and 640 at t = 1, flush with it.
    const double t = curves::standardDecelerate().valueForProgress(animationValue);
    return layoutWidth - sheetWidth * t;
}

QWidget *ModalSideSheetRoute::buildContent(QWidget *overlay)
{
    QWidget *content = m_builder ? m_builder(overlay) : nullptr;
    m_sheet = new SideSheet(content, theme().colors().surface, m_maxWidth, overlay);
    // The sheet is the connection's context, so the connection ends when the sheet is destroyed
    // and the captured pointer is never used after that.
    connect(&theme(), &Theme::changed, m_sheet,
            [sheet = m_sheet.data()] { sheet->setBackground(theme().colors().surface); });
    m_sheet->show();
    return m_sheet;
}

void ModalSideSheetRoute::layoutContent(const QRect &area, double value)
{
    if (!m_sheet)
        return;
    // The sheet takes the width its constraints give it and the full height.
    const int width = qRound(m_maxWidth);
    const int x = qRound(sheetX(area.width(), width, value));
    m_sheet->setGeometry(area.x() + x, area.y(), width, area.height());
}

ModalSideSheetRoute *showModalSideSheet(QWidget *context, SideSheetBuilder builder, double maxWidth,
                                        bool blur)
{
    Navigator *nav = Navigator::of(context);
    if (!nav)
        return nullptr;
    auto *route = new ModalSideSheetRoute(std::move(builder), maxWidth, blur);
    nav->push(route);
    return route;
}

} // namespace ovra::ui
