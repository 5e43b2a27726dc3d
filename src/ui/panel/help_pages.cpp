/*
 * Builds the FAQ page: an intro card with a button that pushes the registry's chat sub-page, then
 * one collapsible card per FAQ item. Everything sits in a scrolling column inside a scaffold. Each
 * tile keeps its position in the list. On a language change it reads the FAQ list again and
 * retitles itself from the item at that position.
 */
#include "ui/panel/help_pages.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "panel/support_pages.h"
#include "ui/panel/account_parts.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"

namespace ovra::ui {
namespace {

using namespace account_parts;

// One question: the title row opens and closes its answer.
QWidget *faqTile(const FaqItem &item, qsizetype index, QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    auto *question =
        new EntryRow(MaterialIcon::quiz, item.question, QString(), MaterialIcon::expandMore, content);
    question->setObjectName(QStringLiteral("faqQuestion"));
    column->addWidget(question);
    auto *answer = roleLabel(item.answer, TextRole::bodyMedium, content, false,
                             [] { return theme().colors().onSurfaceVariant; });
    answer->setObjectName(QStringLiteral("faqAnswer"));
    answer->setContentsMargins(48, 0, 8, 8);
    answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(answer);
    makeExpanding(question, answer);
    // The tile keeps its index rather than the item, because the item's texts are in the old
    // language. An index past the new list's end leaves the tile unchanged.
    followLanguageChanges(content, [question, answer, index] {
        const QList<FaqItem> items = faqItems();
        if (index < items.size()) {
            question->setTitle(items[index].question);
            answer->setText(items[index].answer);
        }
    });
    return sectionCard(content);
}

} // namespace

FaqPage::FaqPage(PageRegistry &registry, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("faqPage"));
    auto *content = new QWidget;
    auto *column = pageColumn(content, 12);

    auto *intro = new QWidget(content);
    auto *introColumn = cardColumn(intro);
    introColumn->addWidget(
        roleLabel(&AppLocalizations::faqTitle, TextRole::titleMedium, intro, true));
    introColumn->addWidget(roleLabel(&AppLocalizations::faqIntro, TextRole::bodyMedium, intro));
    auto *contact =
        new FilledButton(&AppLocalizations::supportContact, FilledButton::Style::filled, intro);
    contact->setObjectName(QStringLiteral("faqContact"));
    // The registry is captured by reference and must outlive the page. With no navigator above the
    // page, the click does nothing.
    connect(contact, &QAbstractButton::clicked, this, [this, &registry] {
        if (Navigator *navigator = Navigator::of(this))
            registry.pushSubPage(navigator, QStringLiteral("chat"));
    });
    introColumn->addWidget(contact, 0, Qt::AlignLeft);
    column->addWidget(sectionCard(intro));
    const QList<FaqItem> items = faqItems();
    // Each tile gets its index i for its language refresh.
    for (qsizetype i = 0; i < items.size(); ++i)
        column->addWidget(faqTile(items[i], i, content));
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The content is wrapped in a scroll column before it goes to the scaffold, so the whole list
    // scrolls inside the scaffold's body.
    layout->addWidget(new BaseScaffold(&AppLocalizations::faqTitle, scrollColumn(content)));
}

} // namespace ovra::ui
