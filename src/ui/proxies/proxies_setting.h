#pragma once

#include <functional>

#include <QPointer>
#include <QScrollArea>

#include "model/config_props.h"
#include "ui/widgets/localized_page.h"

namespace ovra {
class ProxiesViewModel;
}

namespace ovra::ui {

class CommonCard;

// The proxies view settings: view type, sort order, layout density, card size and, in list
// mode, the group icon style. Every choice is stored at once; the cards are made once and show
// the stored choice as it changes.
class ProxiesSetting : public QScrollArea
{
    Q_OBJECT

public:
    explicit ProxiesSetting(QPointer<ProxiesViewModel> viewModel, QWidget *parent = nullptr);

    // The section titles shown, in order (for tests and assistive tools).
    QStringList sectionTitles() const;

private:
    void build();
    // Marks the cards of the stored choices, shows the icon styles in list mode.
    void applyStyle();

    // A card and whether the style chooses it.
    struct Choice
    {
        QPointer<CommonCard> card;
        std::function<bool(const ProxiesStyle &)> chosen;
    };

    QPointer<ProxiesViewModel> m_vm;
    QList<Choice> m_choices;
    QList<CatalogueText> m_titles;
    // The icon style section's widgets: shown in list mode only.
    QList<QPointer<QWidget>> m_iconSection;
};

} // namespace ovra::ui
