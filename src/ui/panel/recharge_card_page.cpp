/*
 * Builds the recharge-card page from a CardViewModel: an introduction with the rules, a form that
 * creates a card from a face value, a form that redeems a code, and the list of the user's cards.
 * The view model holds the data, and each of its changed signals runs refresh, which rewrites
 * texts, enabled and busy states, and rebuilds every card row. Separate view-model signals clear
 * the input fields, post page messages or open the dialog for a newly created card. Button actions
 * start view-model coroutines detached. The view model calls back into the page, through a
 * function set in the constructor, to confirm a gift card with a dialog whose answer returns as a
 * coroutine result.
 */
#include "ui/panel/recharge_card_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/async.h"
#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "panel/panel_services.h"
#include "ui/panel/account_parts.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/scaffold_navigator.h"

namespace ovra::ui {
namespace {

using namespace account_parts;

// A card code on one line in the dialog's narrow content: a code has no place to wrap, so a
// code wider than the room (larger text) is drawn smaller instead of being cut off.
class CardCodeLabel : public QLabel
{
public:
    // Shows the code as plain, mouse-selectable text inside an outlined box; the font is restyled
    // and refitted whenever the theme changes.
    CardCodeLabel(const QString &code, QWidget *parent)
        : QLabel(code, parent)
    {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setContentsMargins(12, 10, 12, 10);
        // The room is what the dialog gives; the code follows it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        applyTheme();
        connect(&theme(), &Theme::changed, this, &CardCodeLabel::applyTheme);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    void applyTheme()
    {
        theme().text(TextRole::titleMedium).toBold().applyTo(this);
        // m_font keeps the full-size themed font; fit always starts from it, so the code can grow
        // again when the label widens.
        m_font = font();
        m_font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        setStyleSheet(QStringLiteral("QLabel{border:1px solid %1;border-radius:8px;}")
                          .arg(theme().colors().outlineVariant.name()));
        fit();
    }

    void fit()
    {
        QFont fitted = m_font;
        // The room keeps 4 pixels of slack. The loop steps the pixel size down by 1 until the text
        // fits or the size reaches 9, for example from 16 down to 13 when the advance at 16 is 260
        // and the room is 220. A room of 0 or less, as before the first layout, skips shrinking.
        const int room = contentsRect().width() - 4;
        while (room > 0 && fitted.pixelSize() > 9 &&
               QFontMetrics(fitted).horizontalAdvance(text()) > room)
            fitted.setPixelSize(fitted.pixelSize() - 1);
        // The font is set only when it differs, which avoids a needless relayout on every resize.
        if (fitted != font())
            setFont(fitted);
    }

    QFont m_font;
};

// The chip colours of a card status: background and text.
std::pair<QColor, QColor> cardStatusColors(RechargeCardStatus status)
{
    const SchemeColors &c = theme().colors();
    switch (status) {
    case RechargeCardStatus::unused:
        return {c.primaryContainer, c.onPrimaryContainer};
    case RechargeCardStatus::redeemed:
        return {c.secondaryContainer, c.onSecondaryContainer};
    case RechargeCardStatus::expired:
        return {c.errorContainer, c.onErrorContainer};
    case RechargeCardStatus::refunded:
    case RechargeCardStatus::unknown:
        break;
    }
    return {c.surfaceContainerHighest, c.onSurfaceVariant};
}

// Builds a small rounded label in the status colours and styles it again on each theme change.
QLabel *cardStatusChip(RechargeCardStatus status, QWidget *parent)
{
    auto *chip = new QLabel(CardViewModel::statusLabel(status), parent);
    chip->setTextFormat(Qt::PlainText);
    const auto style = [chip, status] {
        const auto [background, text] = cardStatusColors(status);
        theme().labelSmall().withColor(text).applyTo(chip);
        chip->setStyleSheet(
            QStringLiteral("QLabel{background:%1;border-radius:6px;padding:2px 8px;}")
                .arg(background.name()));
    };
    style();
    // The chip is the connection's context, so the restyling stops when the chip is deleted during
    // a rebuild of the card rows.
    QObject::connect(&theme(), &Theme::changed, chip, style);
    return chip;
}

// Capitalises what is typed, as the code field asks.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Upper-cases the text in place and always answers Acceptable, so no typed character is
    // rejected, only changed; redeem then receives the upper-case text.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

// m_vm is created in the initializer list because buildBody and the connections below both use it.
RechargeCardPage::RechargeCardPage(AccountSession &session, QWidget *parent)
    : QWidget(parent)
    , m_vm(new CardViewModel(session, this))
{
    setObjectName(QStringLiteral("cardPage"));
    // The callback holds the page through a QPointer and answers false without showing a dialog
    // when the page is gone.
    m_vm->setConfirmGiftCard(
        [self = QPointer<RechargeCardPage>(this)](GiftCardPreview preview) -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->confirmGiftCard(std::move(preview));
        });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // buildBody runs here, before the connections below, because they use m_faceValue and m_code,
    // which it creates.
    layout->addWidget(new BaseScaffold(&AppLocalizations::rechargeCardTitle, buildBody()));
    connect(m_vm, &CardViewModel::changed, this, &RechargeCardPage::refresh);
    followLanguageChanges(this, [this] { refresh(); });
    connect(m_vm, &CardViewModel::message, this,
            [this](const QString &text) { showPageMessage(this, text); });
    connect(m_vm, &CardViewModel::faceValueCleared, m_faceValue, &QLineEdit::clear);
    connect(m_vm, &CardViewModel::codeCleared, m_code, &QLineEdit::clear);
    connect(m_vm, &CardViewModel::cardCreated, this, &RechargeCardPage::showCreated);
    // The first refresh shows the view model's initial state before anything has loaded.
    refresh();
    // Loading starts only once control returns to the event loop, after construction has finished;
    // with this as the context, the call is dropped if the page is deleted first.
    QTimer::singleShot(0, this, [this] { runDetached(m_vm->loadAll(), QStringLiteral("cards")); });
}

QWidget *RechargeCardPage::buildBody()
{
    auto *content = new QWidget;
    auto *column = pageColumn(content, 16);

    // Introduction and the rules.
    auto *intro = new QWidget(content);
    auto *introColumn = cardColumn(intro);
    introColumn->addWidget(
        roleLabel(&AppLocalizations::rechargeCardIntro, TextRole::bodyMedium, intro));
    // The disabled notice is shown or hidden by refresh according to config.enable.
    m_disabled = roleLabel(&AppLocalizations::rechargeCardDisabled, TextRole::bodyMedium, intro,
                           false, [] { return theme().colors().onErrorContainer; });
    m_disabled->setObjectName(QStringLiteral("cardDisabled"));
    m_disabled->setContentsMargins(12, 8, 12, 8);
    // The style lambda captures the label, not the page, and runs again on each theme change so
    // the background follows the scheme.
    const auto disabledStyle = [label = m_disabled] {
        label->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:8px;}")
                                 .arg(theme().colors().errorContainer.name()));
    };
    disabledStyle();
    connect(&theme(), &Theme::changed, m_disabled, disabledStyle);
    introColumn->addWidget(m_disabled);
    auto *howTo = new EntryRow(MaterialIcon::info, &AppLocalizations::rechargeCardHowto, nullptr,
                               MaterialIcon::expandMore, intro);
    howTo->setObjectName(QStringLiteral("cardHowTo"));
    introColumn->addWidget(howTo);
    // The rules label starts empty; refresh fills it with one bullet line per rule.
    m_rulesText = roleLabel(QString(), TextRole::bodySmall, intro, false,
                            [] { return theme().colors().onSurfaceVariant; });
    m_rulesText->setObjectName(QStringLiteral("cardRules"));
    m_rulesText->setContentsMargins(8, 0, 8, 0);
    introColumn->addWidget(m_rulesText);
    makeExpanding(howTo, m_rulesText, true);
    column->addWidget(sectionCard(intro));

    // Create.
    auto *create = new QWidget(content);
    auto *createColumn = cardColumn(create);
    createColumn->addWidget(roleLabel(&AppLocalizations::rechargeCardCreateSection,
                                      TextRole::titleMedium, create, true));
    m_funds = roleLabel(QString(), TextRole::bodySmall, create, false,
                        [] { return theme().colors().onSurfaceVariant; });
    m_funds->setObjectName(QStringLiteral("cardFunds"));
    createColumn->addWidget(m_funds);
    // The face value field starts without a placeholder; refresh sets its placeholder and
    // accessible name from amountHint.
    m_faceValue = textField(QString(), create);
    m_faceValue->setObjectName(QStringLiteral("cardFaceValue"));
    m_faceValue->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    createColumn->addWidget(m_faceValue);
    m_create =
        new account_parts::BusyButton(&AppLocalizations::rechargeCardCreateBtn, true, create);
    m_create->setObjectName(QStringLiteral("cardCreate"));
    // The face value goes to the view model as raw text; the view model's create decides what
    // counts as valid.
    submitFrom(m_faceValue, m_create, [this] {
        runDetached(m_vm->create(m_faceValue->text()), QStringLiteral("card creation"));
    });
    createColumn->addWidget(m_create);
    column->addWidget(sectionCard(create));

    // Redeem.
    auto *redeem = new QWidget(content);
    auto *redeemColumn = cardColumn(redeem);
    redeemColumn->addWidget(roleLabel(&AppLocalizations::rechargeCardRedeemSection,
                                      TextRole::titleMedium, redeem, true));
    redeemColumn->addWidget(roleLabel(&AppLocalizations::rechargeCardRedeemHint,
                                      TextRole::bodySmall, redeem, false,
                                      [] { return theme().colors().onSurfaceVariant; }));
    m_code = textField(&AppLocalizations::rechargeCardRedeemPlaceholder, redeem);
    m_code->setObjectName(QStringLiteral("cardCode"));
    // The validator is parented to the field and so is deleted with it.
    m_code->setValidator(new UpperCaseValidator(m_code));
    redeemColumn->addWidget(m_code);
    m_redeem =
        new account_parts::BusyButton(&AppLocalizations::rechargeCardRedeemBtn, true, redeem);
    m_redeem->setObjectName(QStringLiteral("cardRedeem"));
    submitFrom(m_code, m_redeem, [this] {
        runDetached(m_vm->redeem(m_code->text()), QStringLiteral("card redemption"));
    });
    redeemColumn->addWidget(m_redeem);
    column->addWidget(sectionCard(redeem));

    // My cards.
    auto *mine = new QWidget(content);
    auto *mineColumn = cardColumn(mine);
    mineColumn->addWidget(
        roleLabel(&AppLocalizations::rechargeCardMyCards, TextRole::titleMedium, mine, true));
    auto *list = new QWidget(mine);
    list->setObjectName(QStringLiteral("cardList"));
    // rebuildCards empties and refills this layout on every refresh.
    m_cardList = new QVBoxLayout(list);
    m_cardList->setContentsMargins(0, 0, 0, 0);
    m_cardList->setSpacing(8);
    mineColumn->addWidget(list);
    column->addWidget(sectionCard(mine));
    column->addStretch(1);

    QScrollArea *scroll = scrollColumn(content);
    // The pull-to-refresh action holds the view model through a QPointer and finishes at once when
    // the view model is gone.
    new PullToRefresh(scroll, [vm = QPointer<CardViewModel>(m_vm)]() -> QCoro::Task<void> {
        if (vm)
            co_await vm->refresh();
    });
    return scroll;
}

// Runs on every changed signal and every language change, so all view-model text is read again
// each time.
void RechargeCardPage::refresh()
{
    const RechargeCardConfig &config = m_vm->config();
    // When cards are disabled, the notice shows, the face value field is disabled and create is
    // made unavailable; the redeem form stays usable.
    m_disabled->setVisible(!config.enable);
    QStringList bullets;
    for (const QString &rule : m_vm->rules())
        bullets << QStringLiteral("• ") + rule;
    m_rulesText->setText(bullets.join(u'\n'));
    m_funds->setText(m_vm->availableFunds());
    // The funds line is hidden while the view model has no funds text.
    m_funds->setVisible(!m_vm->availableFunds().isEmpty());
    m_faceValue->setPlaceholderText(m_vm->amountHint());
    m_faceValue->setAccessibleName(m_vm->amountHint());
    m_faceValue->setEnabled(config.enable);
    m_create->setAvailable(config.enable);
    m_create->setBusy(m_vm->creating());
    m_redeem->setBusy(m_vm->redeeming());
    rebuildCards();
}

void RechargeCardPage::rebuildCards()
{
    // Takes items until the layout is empty, deleting each item's widget and then the item; the
    // widget pointer is null for non-widget items.
    while (QLayoutItem *item = m_cardList->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *list = m_cardList->parentWidget();
    // With no cards, the list holds only one placeholder label.
    if (m_vm->cards().empty()) {
        m_cardList->addWidget(roleLabel(&AppLocalizations::rechargeCardEmpty, TextRole::bodyMedium,
                                        list, false,
                                        [] { return theme().colors().onSurfaceVariant; }));
        return;
    }
    for (const RechargeCardItem &card : m_vm->cards()) {
        auto *row = new QWidget(list);
        row->setObjectName(QStringLiteral("cardRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *top = new QHBoxLayout;
        top->addWidget(roleLabel(QStringLiteral("¥") + cenToYuanStr(double(card.amount)),
                                 TextRole::titleMedium, row, true));
        top->addWidget(cardStatusChip(card.status, row));
        top->addStretch(1);
        texts->addLayout(top);
        auto *code = roleLabel(card.code, TextRole::bodyMedium, row);
        code->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(code);
        // Only unused cards get the expiry line and the copy-code and copy-link buttons.
        if (card.status == RechargeCardStatus::unused)
            texts->addWidget(roleLabel(
                appLocalizations.rechargeCardValidUntil(CardViewModel::formatTime(card.expiresAt)),
                TextRole::bodySmall, row, false, [] { return theme().colors().onSurfaceVariant; }));
        line->addLayout(texts, 1);
        if (card.status == RechargeCardStatus::unused) {
            auto *copyCode =
                new FilledButton(MaterialIcon::contentCopy, FilledButton::Style::text, row);
            copyCode->setToolTip(appLocalizations.rechargeCardCopyCode());
            copyCode->setAccessibleName(appLocalizations.rechargeCardCopyCode());
            // The code is captured by value, so each button keeps the code of its own row.
            connect(copyCode, &QAbstractButton::clicked, this, [this, code = card.code] {
                copy(code, appLocalizations.rechargeCardCodeCopied());
            });
            auto *shareLink = new FilledButton(MaterialIcon::link, FilledButton::Style::text, row);
            shareLink->setToolTip(appLocalizations.rechargeCardCopyLink());
            shareLink->setAccessibleName(appLocalizations.rechargeCardCopyLink());
            connect(shareLink, &QAbstractButton::clicked, this, [this, code = card.code] {
                copy(RechargeCardService::shareLink(code),
                     appLocalizations.rechargeCardLinkCopied());
            });
            line->addWidget(copyCode);
            line->addWidget(shareLink);
        }
        m_cardList->addWidget(row);
    }
}

// Shared by the card rows and the created-card dialog: puts the text on the clipboard, then shows
// the message on the page.
void RechargeCardPage::copy(const QString &text, const QString &message)
{
    QGuiApplication::clipboard()->setText(text);
    showPageMessage(this, message);
}

// Opens a dialog with the new code, its amount and buttons to copy the code or the share link;
// only confirm closes it.
void RechargeCardPage::showCreated(const RechargeCardCreateResult &card)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *yourCode = roleLabel(QString(), TextRole::bodyMedium, content);
    // The amount string is made once; localizeText rebuilds the sentence around it when the
    // language changes.
    localizeText(yourCode, [amount = cenToYuanStr(double(card.amount))] {
        return appLocalizations.rechargeCardYourCode() + QStringLiteral(" · ¥") + amount;
    });
    column->addWidget(yourCode);
    auto *code = new CardCodeLabel(card.code, content);
    code->setObjectName(QStringLiteral("createdCardCode"));
    column->addWidget(code);
    column->addWidget(roleLabel(&AppLocalizations::rechargeCardShareTip, TextRole::bodySmall,
                                content, false, [] { return theme().colors().onSurfaceVariant; }));
    auto *copyCode = new TextButton(&AppLocalizations::rechargeCardCopyCode);
    auto *copyLink = new TextButton(&AppLocalizations::rechargeCardCopyLink);
    auto *confirm = new TextButton(&AppLocalizations::confirm);
    auto *dialog = new CommonDialog(&AppLocalizations::rechargeCardCreated, content,
                                    {copyCode, copyLink, confirm});
    dialog->setObjectName(QStringLiteral("createdCardDialog"));
    connect(copyCode, &QAbstractButton::clicked, this,
            [this, c = card.code] { copy(c, appLocalizations.rechargeCardCodeCopied()); });
    connect(copyLink, &QAbstractButton::clicked, this, [this, c = card.code] {
        copy(RechargeCardService::shareLink(c), appLocalizations.rechargeCardLinkCopied());
    });
    // Confirm pops the dialog with no result; the copy buttons leave it open.
    connect(confirm, &QAbstractButton::clicked, dialog,
            [dialog] { Navigator::popOf(dialog, RouteResult::none()); });
    showCommonDialog(this, dialog);
}

// Suspends until the dialog closes and answers true only when confirm was pressed; cancel gives
// false, and a close that yields no value also gives false.
QCoro::Task<bool> RechargeCardPage::confirmGiftCard(GiftCardPreview preview)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    if (!preview.description.isEmpty())
        column->addWidget(roleLabel(preview.description, TextRole::bodyMedium, content));
    // The reward lines are as many in every language.
    const qsizetype rewards = preview.rewardLines().size();
    if (rewards > 0) {
        column->addWidget(roleLabel(&AppLocalizations::giftCardRewardsPreview, TextRole::labelLarge,
                                    content, true));
        for (qsizetype i = 0; i < rewards; ++i) {
            auto *row = new QHBoxLayout;
            row->addWidget(new GlyphView(MaterialIcon::check, &SchemeColors::primary, 18, content));
            auto *line = roleLabel(QString(), TextRole::bodyMedium, content);
            line->setObjectName(QStringLiteral("giftCardReward"));
            // preview is captured by value, so the lines stay readable after this coroutine
            // returns; QStringList::value gives an empty string for an index out of range.
            localizeText(line, [preview, i] { return preview.rewardLines().value(i); });
            row->addWidget(line, 1);
            column->addLayout(row);
        }
    }
    column->addWidget(
        roleLabel(&AppLocalizations::giftCardConfirmRedeem, TextRole::bodyMedium, content, true));
    auto *cancel = new TextButton(&AppLocalizations::cancel);
    auto *confirm = new TextButton(&AppLocalizations::confirm);
    auto *dialog =
        new CommonDialog([preview] { return preview.title(); }, content, {cancel, confirm});
    dialog->setObjectName(QStringLiteral("giftCardPreview"));
    connect(cancel, &QAbstractButton::clicked, dialog,
            [dialog] { Navigator::popOf(dialog, RouteResult::of(false)); });
    connect(confirm, &QAbstractButton::clicked, dialog,
            [dialog] { Navigator::popOf(dialog, RouteResult::of(true)); });
    const RouteResult result = co_await showCommonDialogAsync(this, dialog);
    co_return result.hasValue() && result.value().toBool();
}

} // namespace ovra::ui
