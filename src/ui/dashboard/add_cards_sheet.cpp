/*
 * Builds the add sheet: a scrolling eight-column grid of inert dashboard cards, each wrapped with
 * a floating add button. The grid is filled from the view model's addable list at construction and
 * again on every widgetsChanged signal, and a refill is skipped when the list is unchanged. A
 * click only calls the stored onAdd callback, and the card leaves the sheet when the model later
 * reports the change. Each wrapper carries its card's object name, which addButton matches against
 * the widget's enum name.
 */
#include "ui/dashboard/add_cards_sheet.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/activate_box.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/scroll.h"
#include "ui/widgets/grid.h"

namespace ovra::ui {

namespace {

constexpr int kAddSheetColumns = 8;
// How far the button reaches past the card: the container is this much taller, and the card is
// inset by this amount from the top and the right.
constexpr int kBadgeOverhang = 8;

// An offered card: inert, with the add button over its top-right corner, reaching past it.
class AddedContainer : public QWidget
{
public:
    AddedContainer(QWidget *card, QAbstractButton *button)
        : m_box(new ActivateBox(card, false, this))
        , m_button(button)
    {
        button->setParent(this);
        button->raise();
        setFixedHeight(card->height() + kBadgeOverhang);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QAbstractButton *button() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The card fills the container minus the overhang, and the button is pinned to the
        // top-right corner at its size hint. For example, a 200-wide container around a 100-high
        // card is 108 high and gives the card (0, 8, 192, 100).
        m_box->setGeometry(0, kBadgeOverhang, width() - kBadgeOverhang, height() - kBadgeOverhang);
        const QSize size = m_button->sizeHint();
        m_button->setGeometry(width() - size.width(), 0, size.width(), size.height());
    }

private:
    ActivateBox *m_box;
    QAbstractButton *m_button;
};

} // namespace

AddCardsSheet::AddCardsSheet(DashboardViewModel *model, DashboardCardServices services,
                             std::function<void(DashboardWidget)> onAdd, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_services(std::move(services))
    , m_onAdd(std::move(onAdd))
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CommonScrollBar::install(scroll);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 16);
    const double spacing = NumExt::ap(14);
    m_grid = new Grid(kAddSheetColumns, spacing, spacing);
    column->addWidget(m_grid);
    column->addStretch(1);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    rebuild();
    connect(model, &DashboardViewModel::widgetsChanged, this, [this] { rebuild(); });
}

void AddCardsSheet::rebuild()
{
    const QList<DashboardWidget> offered = m_model->addableWidgets();
    // Work is skipped for an unchanged list only after a first build has filled the grid, so an
    // empty grid is always rebuilt.
    if (offered == m_offered && !m_grid->children().isEmpty())
        return;
    m_offered = offered;
    QList<GridItem> items;
    for (DashboardWidget widget : offered) {
        QWidget *card = buildDashboardCard(widget, m_services);
        card->adjustSize();
        auto *button = new FilledButton(MaterialIcon::add, FilledButton::Style::filled);
        const QString name =
            QStringLiteral("%1: %2").arg(appLocalizations.add(), dashboardWidgetTitle(widget));
        button->setAccessibleName(name);
        button->setToolTip(name);
        // The widget is captured by value, so each button adds its own card.
        connect(button, &QAbstractButton::clicked, this, [this, widget] {
            if (m_onAdd)
                m_onAdd(widget);
        });
        auto *container = new AddedContainer(card, button);
        container->setObjectName(card->objectName());
        // The column span comes from the widget's own width in columns.
        items.push_back(GridItem{dashboardWidgetColumns(widget), std::nullopt, container});
    }
    // The focused add button goes with its card: the focus stays in the sheet, so the keyboard
    // can go on adding (and Escape still closes the sheet).
    QWidget *focused = QApplication::focusWidget();
    // Focus is read before the grid's children are replaced, because the focused button may be one
    // of the old children.
    const bool hadFocus = focused && isAncestorOf(focused);
    m_grid->setChildren(items);
    if (!hadFocus)
        return;
    // The first card's button takes the focus, and when nothing is left to offer, the sheet itself
    // holds it.
    if (!items.isEmpty())
        static_cast<AddedContainer *>(items.first().child.data())->button()->setFocus(
            Qt::TabFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

QAbstractButton *AddCardsSheet::addButton(DashboardWidget widget) const
{
    // Matches the object name that rebuild copied from each card onto its container.
    const QString name = QString::fromStdString(enumName(widget));
    for (const GridItem &item : m_grid->children())
        if (item.child && item.child->objectName() == name)
            return static_cast<AddedContainer *>(item.child.data())->button();
    return nullptr;
}

} // namespace ovra::ui
