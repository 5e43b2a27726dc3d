#include "ui/panel/help_pages.h"

#include <QDesktopServices>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "panel/support_pages.h"
#include "services/web_view.h"
#include "ui/panel/account_parts.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"

namespace ovra::ui {
namespace {

using namespace account_parts;

// One question: the title row opens and closes its answer.
QWidget *faqTile(const FaqItem &item, QWidget *parent)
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
        roleLabel(appLocalizations.faqTitle(), TextRole::titleMedium, intro, true));
    introColumn->addWidget(roleLabel(appLocalizations.faqIntro(), TextRole::bodyMedium, intro));
    auto *contact =
        new FilledButton(appLocalizations.supportContact(), FilledButton::Style::filled, intro);
    contact->setObjectName(QStringLiteral("faqContact"));
    connect(contact, &QAbstractButton::clicked, this, [this, &registry] {
        if (Navigator *navigator = Navigator::of(this))
            registry.pushSubPage(navigator, QStringLiteral("chat"));
    });
    introColumn->addWidget(contact, 0, Qt::AlignLeft);
    column->addWidget(sectionCard(intro));
    for (const FaqItem &item : faqItems())
        column->addWidget(faqTile(item, content));
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BaseScaffold(appLocalizations.faqTitle(), scrollColumn(content)));
}

ChatPage::ChatPage(const QString &localeName, QWidget *parent)
    : QWidget(parent)
    , m_view(new WebView([](const QUrl &url) { QDesktopServices::openUrl(url); }, this))
{
    setObjectName(QStringLiteral("chatPage"));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->addStretch(1);
    column->addWidget(new CommonCircleLoading(body), 0, Qt::AlignCenter);
    auto *title = roleLabel(appLocalizations.supportContact(), TextRole::titleMedium, body);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addStretch(2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BaseScaffold(appLocalizations.supportContact(), body));

    // The chat shows in the web view's own window; closing it closes this page.
    const auto leave = [self = QPointer<ChatPage>(this)] {
        if (self)
            Navigator::popOf(self, RouteResult::dismissed());
    };
    connect(m_view, &WebView::closed, this, leave);
    connect(m_view, &WebView::failed, this,
            [this](const QString &reason) { showPageMessage(this, reason); });
    m_view->open(WebPage{supportChatUrl(localeName), appLocalizations.supportContact(), {}});
}

} // namespace ovra::ui
