#include "ui/proxies/proxies_setting.h"

#include <functional>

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
// A horizontally scrolling row of cards.
QWidget *cardRow(const QList<QWidget *> &cards)
{
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(16);
    // The cards keep their natural width; the row scrolls instead of squeezing them.
    for (QWidget *card : cards) {
        card->setSizePolicy(QSizePolicy::Fixed, card->sizePolicy().verticalPolicy());
        row->addWidget(card);
    }
    row->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(inner);
    // Room for the scroll bar only while the row overflows, so it never covers the cards.
    const int height = inner->sizeHint().height() + 8;
    scroll->setFixedHeight(height);
    QScrollBar *bar = scroll->horizontalScrollBar();
    QObject::connect(bar, &QScrollBar::rangeChanged, scroll, [scroll, bar, height](int, int max) {
        scroll->setFixedHeight(height + (max > 0 ? bar->sizeHint().height() : 0));
    });
    return scroll;
}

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
    if (m_vm)
        connect(m_vm, &ProxiesViewModel::styleChanged, this, &ProxiesSetting::rebuild);
    followLanguageChanges(this, [this] { rebuild(); });
    rebuild();
}

void ProxiesSetting::rebuild()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    m_titles.clear();
    // The old cards go later: a rebuild runs inside the press of one of them.
    if (QWidget *old = takeWidget())
        old->deleteLater();
    if (!m_vm) {
        setWidget(content);
        return;
    }
    const ProxiesStyle style = m_vm->style();
    QPointer<ProxiesViewModel> vm = m_vm;
    const auto update = [vm](std::function<void(ProxiesStyle &)> change) {
        return [vm, change] {
            if (vm)
                vm->updateStyle([change](ProxiesStyle s) {
                    change(s);
                    return s;
                });
        };
    };
    const auto section = [&](const QString &title, QList<QWidget *> cards, bool first) {
        m_titles << title;
        for (QWidget *w : generateSection({cardRow(cards)}, first, title))
            column->addWidget(w);
    };
    const AppLocalizations &l = appLocalizations;

    section(l.style(),
            {new SettingInfoCard(Info{l.byName(ProxiesType::tab), icon(MaterialIcon::viewCarousel)},
                                 style.type == ProxiesType::tab,
                                 update([](ProxiesStyle &s) { s.type = ProxiesType::tab; })),
             new SettingInfoCard(Info{l.byName(ProxiesType::list), icon(MaterialIcon::viewList)},
                                 style.type == ProxiesType::list,
                                 update([](ProxiesStyle &s) { s.type = ProxiesType::list; }))},
            true);
    section(
        l.sort(),
        {new SettingInfoCard(Info{l.defaultText(), icon(MaterialIcon::sort)},
                             style.sortType == ProxiesSortType::none,
                             update([](ProxiesStyle &s) { s.sortType = ProxiesSortType::none; })),
         new SettingInfoCard(Info{l.delay(), icon(MaterialIcon::networkPing)},
                             style.sortType == ProxiesSortType::delay,
                             update([](ProxiesStyle &s) { s.sortType = ProxiesSortType::delay; })),
         new SettingInfoCard(Info{l.name(), icon(MaterialIcon::sortByAlpha)},
                             style.sortType == ProxiesSortType::name,
                             update([](ProxiesStyle &s) { s.sortType = ProxiesSortType::name; }))},
        false);
    const auto layoutCard = [&](const QString &label, ProxiesLayout layout) -> QWidget * {
        return new SettingTextCard(label, style.layout == layout,
                                   update([layout](ProxiesStyle &s) { s.layout = layout; }));
    };
    section(l.layout(),
            {layoutCard(l.loose(), ProxiesLayout::loose),
             layoutCard(l.standard(), ProxiesLayout::standard),
             layoutCard(l.tight(), ProxiesLayout::tight)},
            false);
    const auto sizeCard = [&](ProxyCardType type) -> QWidget * {
        return new SettingTextCard(l.byName(type), style.cardType == type,
                                   update([type](ProxiesStyle &s) { s.cardType = type; }));
    };
    section(l.size(),
            {sizeCard(ProxyCardType::expand), sizeCard(ProxyCardType::shrink),
             sizeCard(ProxyCardType::min)},
            false);
    if (style.type == ProxiesType::list) {
        const auto iconCard = [&](const QString &label, ProxiesIconStyle iconStyle) -> QWidget * {
            return new SettingTextCard(
                label, style.iconStyle == iconStyle,
                update([iconStyle](ProxiesStyle &s) { s.iconStyle = iconStyle; }));
        };
        section(l.iconStyle(),
                {iconCard(l.none(), ProxiesIconStyle::none),
                 iconCard(l.standard(), ProxiesIconStyle::standard),
                 iconCard(l.onlyIcon(), ProxiesIconStyle::icon)},
                false);
    }
    column->addStretch(1);
    setWidget(content);
}

} // namespace ovra::ui
