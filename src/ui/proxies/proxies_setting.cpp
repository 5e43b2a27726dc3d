/*
 * Builds a scrolling column of setting sections whose card rows let the user pick the proxies view
 * type, sort order, layout density, card size and, in list mode, the group icon style. build makes
 * every card once. Each card's press applies its change through the view model's updateStyle, and
 * each card records a predicate in m_choices and its section a title in m_titles. The view model's
 * styleChanged signal drives applyStyle, which marks the chosen cards again and shows or hides the
 * icon style section from the stored style. Each card row is a CardRow that sets its own height
 * from its cards and, while needed, its scroll bar.
 */
#include "ui/proxies/proxies_setting.h"

#include <functional>

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/localized_page.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/list.h"
#include "ui/widgets/setting.h"
#include "ui/widgets/theme.h"
#include "viewmodel/proxies/proxies_view_model.h"

namespace ovra::ui {

namespace {
// A horizontally scrolling row of cards, as high as the cards and, while they overflow, their
// scroll bar: again whenever the cards' size changes (a new language, a new text scale).
class CardRow : public QScrollArea
{
public:
    // setWidget below reparents the inner widget, and through its layout the cards, into this
    // scroll area.
    explicit CardRow(const QList<QWidget *> &cards)
    {
        auto *inner = new QWidget;
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(16, 4, 16, 4);
        row->setSpacing(16);
        // The cards keep their natural width; the row scrolls instead of squeezing them.
        for (QWidget *card : cards) {
            // Only the horizontal policy is forced; each card keeps its own vertical policy.
            card->setSizePolicy(QSizePolicy::Fixed, card->sizePolicy().verticalPolicy());
            row->addWidget(card);
        }
        // The trailing stretch keeps the cards packed at the left when they fit with room to
        // spare.
        row->addStretch(1);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A resizable inner widget is stretched to at least the viewport width, so the stretch
        // takes up spare room and overflow shows up as a scroll range instead.
        setWidgetResizable(true);
        setWidget(inner);
        // A LayoutRequest on the inner widget means the cards' size hints may have changed, so
        // eventFilter fits the height again.
        inner->installEventFilter(this);
        // The range changes when overflow starts or ends, which adds or removes the room kept for
        // the bar.
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fit(); });
        fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            fit();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    // Room for the scroll bar only while the row overflows, so it never covers the cards.
    void fit()
    {
        const QScrollBar *bar = horizontalScrollBar();
        // Example: an inner hint of 80 with overflowing cards and a bar hint of 12 gives a fixed
        // height of 100; once they fit, the maximum drops to 0 and the height becomes 88.
        setFixedHeight(widget()->sizeHint().height() + 8 +
                       (bar->maximum() > 0 ? bar->sizeHint().height() : 0));
    }
};

QWidget *cardRow(const QList<QWidget *> &cards)
{
    return new CardRow(cards);
}

// Setting icons are tinted with the theme's onSurfaceVariant colour as it is when the card is
// made.
QIcon icon(MaterialIcon which)
{
    return material_icons::icon(which, theme().colors().onSurfaceVariant);
}
} // namespace

ProxiesSetting::ProxiesSetting(QPointer<ProxiesViewModel> viewModel, QWidget *parent)
    : QScrollArea(parent)
    , m_vm(viewModel)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cards must exist before applyStyle marks the chosen ones; with a null view model nothing
    // is connected and the page stays empty.
    build();
    if (m_vm)
        connect(m_vm, &ProxiesViewModel::styleChanged, this, &ProxiesSetting::applyStyle);
    applyStyle();
}

QStringList ProxiesSetting::sectionTitles() const
{
    QStringList titles;
    const bool list = m_vm && m_vm->style().type == ProxiesType::list;
    // Depends on the icon style title being appended last in build. Example: with five titles in
    // tab mode the loop keeps indices 0 to 3, giving four titles; in list mode all five. A null
    // view model leaves m_titles empty, so the result is empty.
    for (qsizetype i = 0; i < m_titles.size(); ++i) {
        // The icon styles come last, in list mode only.
        if (i + 1 < m_titles.size() || list)
            titles << catalogueText(m_titles[i]);
    }
    return titles;
}

void ProxiesSetting::build()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    // Without a view model the page is only an empty column, and no cards or titles are recorded.
    if (!m_vm) {
        setWidget(content);
        return;
    }
    QPointer<ProxiesViewModel> vm = m_vm;
    // update turns a field edit into a press handler: the view model is held through a QPointer
    // copy so a press after it is destroyed does nothing, and the edit is applied to a copy of the
    // style that is handed back to updateStyle.
    const auto update = [vm](std::function<void(ProxiesStyle &)> change) {
        return [vm, change] {
            if (vm)
                vm->updateStyle([change](ProxiesStyle s) {
                    change(s);
                    return s;
                });
        };
    };
    // Each section appends its title in page order, which sectionTitles relies on, and puts one
    // CardRow under it through generateSection; the returned widgets are added to the column and
    // also handed back to the caller.
    const auto section = [&](CatalogueText title, QList<QWidget *> cards, bool first) {
        m_titles << title;
        QList<QWidget *> widgets = generateSection({cardRow(cards)}, first, title);
        for (QWidget *w : widgets)
            column->addWidget(w);
        return widgets;
    };
    // A card the style chooses when `chosen` says so; pressing it stores `change`.
    const auto choice = [&](CommonCard *card, std::function<bool(const ProxiesStyle &)> chosen) {
        // The predicate is kept beside the card so applyStyle can work out its selection again on
        // each style change.
        m_choices << Choice{card, std::move(chosen)};
        return card;
    };
    const auto typeCard = [&](ProxiesType type, MaterialIcon which) {
        // The label is given as a function of the type's localized name, and the press sets only
        // the style's type field.
        return choice(new SettingInfoCard([type] { return appLocalizations.byName(type); },
                                          icon(which), false,
                                          update([type](ProxiesStyle &s) { s.type = type; })),
                      [type](const ProxiesStyle &s) { return s.type == type; });
    };
    section(&AppLocalizations::style,
            {typeCard(ProxiesType::tab, MaterialIcon::viewCarousel),
             typeCard(ProxiesType::list, MaterialIcon::viewList)},
            true);
    const auto sortCard = [&](CatalogueText label, ProxiesSortType sort, MaterialIcon which) {
        return choice(new SettingInfoCard(label, icon(which), false,
                                          update([sort](ProxiesStyle &s) { s.sortType = sort; })),
                      [sort](const ProxiesStyle &s) { return s.sortType == sort; });
    };
    section(&AppLocalizations::sort,
            {sortCard(&AppLocalizations::defaultText, ProxiesSortType::none, MaterialIcon::sort),
             sortCard(&AppLocalizations::delay, ProxiesSortType::delay, MaterialIcon::networkPing),
             sortCard(&AppLocalizations::name, ProxiesSortType::name, MaterialIcon::sortByAlpha)},
            false);
    const auto layoutCard = [&](CatalogueText label, ProxiesLayout layout) {
        return choice(new SettingTextCard(label, false,
                                          update([layout](ProxiesStyle &s) { s.layout = layout; })),
                      [layout](const ProxiesStyle &s) { return s.layout == layout; });
    };
    section(&AppLocalizations::layout,
            {layoutCard(&AppLocalizations::loose, ProxiesLayout::loose),
             layoutCard(&AppLocalizations::standard, ProxiesLayout::standard),
             layoutCard(&AppLocalizations::tight, ProxiesLayout::tight)},
            false);
    const auto sizeCard = [&](ProxyCardType type) {
        return choice(new SettingTextCard([type] { return appLocalizations.byName(type); }, false,
                                          update([type](ProxiesStyle &s) { s.cardType = type; })),
                      [type](const ProxiesStyle &s) { return s.cardType == type; });
    };
    // Size options come from ProxyCardType values and are labelled by their localized names, like
    // the view types.
    section(&AppLocalizations::size,
            {sizeCard(ProxyCardType::expand), sizeCard(ProxyCardType::shrink),
             sizeCard(ProxyCardType::min)},
            false);
    const auto iconCard = [&](CatalogueText label, ProxiesIconStyle iconStyle) {
        return choice(new SettingTextCard(label, false, update([iconStyle](ProxiesStyle &s) {
                                              s.iconStyle = iconStyle;
                                          })),
                      [iconStyle](const ProxiesStyle &s) { return s.iconStyle == iconStyle; });
    };
    // The icon style section must stay the last one built, since sectionTitles drops the last
    // title outside list mode; its widgets are kept so applyStyle can hide them.
    for (QWidget *w : section(&AppLocalizations::iconStyle,
                              {iconCard(&AppLocalizations::none, ProxiesIconStyle::none),
                               iconCard(&AppLocalizations::standard, ProxiesIconStyle::standard),
                               iconCard(&AppLocalizations::onlyIcon, ProxiesIconStyle::icon)},
                              false))
        m_iconSection << w;
    // The stretch keeps the sections at the top when the page is taller than they are.
    column->addStretch(1);
    setWidget(content);
}

void ProxiesSetting::applyStyle()
{
    if (!m_vm)
        return;
    const ProxiesStyle style = m_vm->style();
    // Each predicate compares one style field with one option value, so within a section at most
    // one card is marked; cards already destroyed are skipped through their QPointer.
    for (const Choice &choice : std::as_const(m_choices)) {
        if (choice.card)
            choice.card->setSelected(choice.chosen(style));
    }
    // This runs on every styleChanged, so switching to the tab view hides the icon section at
    // once.
    for (const QPointer<QWidget> &w : std::as_const(m_iconSection)) {
        if (w)
            w->setVisible(style.type == ProxiesType::list);
    }
}

} // namespace ovra::ui
