/*
 * Builds the user centre as a three-page stack (loading, sign-in, account) that refresh switches
 * by the view model's view state. The account page holds a collapsible account card, a help card
 * with an inline top-up panel and a sign-out button, all inside a pull-to-refresh scroll area.
 * Shown figures and switch states are written only by refresh, which runs on each changed signal
 * and each language change. User actions go to the view model as detached coroutines, and their
 * results come back as changed, message or paymentRequested. Switching to the sign-in view resets
 * the card's open details, the typed amount and the scroll position.
 */
#include "ui/panel/user_info_page.h"

#include <algorithm>

#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "common/async.h"
#include "l10n/app_localizations.h"
#include "panel/account_session.h"
#include "panel/purchase_timing.h"
#include "ui/panel/account_parts.h"
#include "ui/panel/purchase_pages.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/shell/page_registry.h"
#include "ui/widgets/common_switch.h"
#include "ui/widgets/dialog.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/pull_to_refresh.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/text.h"
#include "ui/widgets/wrap_row.h"

namespace ovra::ui {
namespace {

using namespace account_parts;

// The least width of a header tag: a longer one is cut there before the tags stack.
constexpr int kTagLeast = 160;

// A rounded tag on the account card header: cut with its whole text in a tooltip where even a
// line of its own is too narrow.
TooltipText *userCenterTag(QWidget *parent)
{
    auto *tag = new TooltipText(QString(), parent);
    tag->setContentsMargins(8, 2, 8, 2);
    // As wide as its text at most: stacked tags keep to the left.
    tag->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The lambda is run once and again on every theme change; with the tag as context object, the
    // connection ends when the tag is deleted.
    const auto style = [tag] {
        const SchemeColors &c = theme().colors();
        theme().labelMedium().withColor(&SchemeColors::onSecondaryContainer).applyTo(tag);
        tag->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:6px;}")
                               .arg(c.secondaryContainer.name()));
        // The minimum is the text's own width capped at kTagLeast: a tag whose hint is 220 may
        // shrink to 160 and be cut, while one whose hint is 90 never goes below 90.
        tag->setMinimumWidth(std::min(tag->sizeHint().width(), kTagLeast));
    };
    style();
    QObject::connect(&theme(), &Theme::changed, tag, style);
    return tag;
}

void setTagText(TooltipText *tag, const QString &text)
{
    // The size hint follows the new text, so the minimum width is worked out again after each
    // change of text.
    tag->setFullText(text);
    tag->setMinimumWidth(std::min(tag->sizeHint().width(), kTagLeast));
}

// A figure tile: icon, label and value on a tinted ground.
QWidget *userCenterTile(MaterialIcon icon, CatalogueText label, QLabel **value)
{
    auto *tile = new QWidget;
    // The object name is the style sheet's selector, so the tinted ground and rounded corners
    // apply to the tile and not to the labels inside it.
    tile->setObjectName(QStringLiteral("userCenterTile"));
    tile->setAttribute(Qt::WA_StyledBackground);
    const auto style = [tile] {
        tile->setStyleSheet(QStringLiteral("#userCenterTile{background:%1;border-radius:12px;}")
                                .arg(theme().colors().surfaceContainerHigh.name()));
    };
    style();
    QObject::connect(&theme(), &Theme::changed, tile, style);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new GlyphView(icon, [] { return theme().colors().primary; }, 18, tile));
    head->addWidget(roleLabel(label, TextRole::labelMedium, tile, false,
                              [] { return theme().colors().onSurfaceVariant; }),
                    1);
    column->addLayout(head);
    *value = roleLabel(QString(), TextRole::titleMedium, tile, true);
    column->addWidget(*value);
    return tile;
}

// A switch row; the switch asks `onChanged` and shows only what the page sets.
QWidget *switchRow(CatalogueText title, CommonSwitch **out, std::function<void(bool)> onChanged,
                   QWidget *extra = nullptr)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->addWidget(roleLabel(title, TextRole::bodyLarge, row), 1);
    if (extra)
        line->addWidget(extra);
    *out = new CommonSwitch(false, std::move(onChanged), row);
    CommonSwitch *toggle = *out;
    // catalogueText resolves in the current language, so the accessible name is read again on each
    // language change.
    toggle->setAccessibleName(catalogueText(title));
    followLanguageChanges(toggle, [toggle, title] { toggle->setAccessibleName(catalogueText(title)); });
    line->addWidget(*out);
    return row;
}

// A link button: icon beside the label.
QAbstractButton *linkButton(MaterialIcon icon, CatalogueText label, const QString &url,
                            QWidget *parent)
{
    // The row gets no subtitle and no trailing icon, only the icon and label.
    auto *button = new EntryRow(icon, label, nullptr, std::nullopt, parent);
    // The row of links stacks them where their labels do not fit side by side; a label never
    // breaks (a label laid out at just its own width would otherwise wrap its last character).
    button->setTitleWraps(false);
    // The URL is captured by value, and the button is the context object, so the connection lasts
    // as long as the button.
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [url] { QDesktopServices::openUrl(QUrl(url)); });
    return button;
}

} // namespace

UserInfoPage::UserInfoPage(AccountSession &session, PageRegistry &registry, QWidget *parent)
    : QWidget(parent)
    , m_vm(new UserCenterViewModel(session, this))
    , m_registry(registry)
{
    setObjectName(QStringLiteral("userCenterPage"));
    // The stack order is loading at 0, sign-in at 1 and account at 2; refresh's indices depend on
    // it.
    m_stack = new QStackedLayout(this);
    auto *loadingBox = new QWidget(this);
    auto *loadingLayout = new QVBoxLayout(loadingBox);
    loadingLayout->addWidget(new CommonCircleLoading(loadingBox), 0, Qt::AlignCenter);
    m_stack->addWidget(loadingBox);
    m_stack->addWidget(buildSignIn());
    QWidget *account = buildAccount();
    m_stack->addWidget(account);

    // The account view fades in once, from the page's creation on (also while it waits behind the
    // sign-in form or the loading view); the effect goes when done, as it draws everything twice.
    auto *fade = new QGraphicsOpacityEffect(account);
    // The account view starts fully transparent; the animation below raises the effect's opacity
    // to 1.
    fade->setOpacity(0.0);
    account->setGraphicsEffect(fade);
    // The animation is parented to the page and kept in m_fadeIn, which isFadingIn reads.
    auto *fadeIn = new QPropertyAnimation(fade, "opacity", this);
    fadeIn->setDuration(timing::kAccountViewFadeIn.ms());
    fadeIn->setEasingCurve(curves::easeIn());
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    // Removing the effect after the animation finishes stops the account view being drawn twice;
    // the account widget is the context, so the connection goes with it.
    connect(fadeIn, &QPropertyAnimation::finished, account,
            [account] { account->setGraphicsEffect(nullptr); });
    m_fadeIn = fadeIn;

    connect(m_vm, &UserCenterViewModel::changed, this, &UserInfoPage::refresh);
    connect(m_vm, &UserCenterViewModel::message, this,
            [this](const QString &text) { showPageMessage(this, text); });
    // A payment request from the model opens the payment flow on this page's registry.
    connect(m_vm, &UserCenterViewModel::paymentRequested, this,
            [this](const PaymentRequest &request) { openPayment(this, m_registry, request); });
    followLanguageChanges(this, [this] { refresh(); });
    // refresh runs before start, so the stack already shows the model's first view; start then
    // begins the model's loading, whose results arrive through changed. The fade starts whichever
    // page is shown.
    refresh();
    m_vm->start();
    m_fadeIn->start();
}

bool UserInfoPage::isFadingIn() const
{
    // The animation is started in the constructor, so this is false only once it has finished or
    // been stopped.
    return m_fadeIn->state() == QAbstractAnimation::Running;
}

QWidget *UserInfoPage::buildSignIn()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("userCenterSignIn"));
    auto *column = new QVBoxLayout(box);
    // The sign-in form fills the page where the program has one; once signed in this page
    // shows the account, so no form is left behind on the user centre's stack.
    if (m_registry.hasSubPage(QStringLiteral("login"))) {
        // A registered login page can still yield nullptr, for example when no account exists yet;
        // the page then falls back to a placeholder with a button that pushes the login page.
        if (QWidget *form = m_registry.buildSubPage(QStringLiteral("login"))) {
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(form);
            return box;
        }
    }
    column->addStretch(1);
    auto *icon = new GlyphView(
        MaterialIcon::accountCircle, [] { return theme().colors().primary; }, 64, box);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title = roleLabel(&AppLocalizations::appSignInNow, TextRole::titleLarge, box, true);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *button =
        new FilledButton(&AppLocalizations::loginButton, FilledButton::Style::filled, box);
    button->setObjectName(QStringLiteral("userCenterSignInButton"));
    // The placeholder's button opens the login form as a sub-page on the navigator holding this
    // page.
    connect(button, &QAbstractButton::clicked, this,
            [this] { openSubPage(QStringLiteral("login")); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

QWidget *UserInfoPage::buildAccount()
{
    auto *content = new QWidget;
    auto *column = pageColumn(content, 16);
    column->addWidget(buildAccountCard());
    column->addWidget(buildHelpCard());
    auto *logout = new FilledButton(&AppLocalizations::logoutConfirmAction,
                                    FilledButton::Style::text, content);
    logout->setObjectName(QStringLiteral("userCenterLogout"));
    logout->setForeground(theme().colors().error);
    connect(&theme(), &Theme::changed, logout,
            [logout] { logout->setForeground(theme().colors().error); });
    connect(logout, &QAbstractButton::clicked, this, &UserInfoPage::confirmAndLogout);
    column->addWidget(logout, 0, Qt::AlignHCenter);
    column->addStretch(1);

    QScrollArea *scroll = scrollColumn(content, this);
    scroll->setObjectName(QStringLiteral("userCenterScroll"));
    // The refresh callback holds the view model through a QPointer, so a pull after the model is
    // gone completes without doing anything.
    new PullToRefresh(scroll, [vm = QPointer<UserCenterViewModel>(m_vm)]() -> QCoro::Task<void> {
        if (vm)
            co_await vm->syncUserDataFromRemote();
    });
    return scroll;
}

QWidget *UserInfoPage::buildAccountCard()
{
    auto *content = new QWidget;
    auto *column = cardColumn(content);
    column->setSpacing(12);

    // The header (avatar, e-mail, tags) opens and closes the switches.
    auto *headerLine = new QHBoxLayout;
    headerLine->setSpacing(12);
    m_avatar = new QLabel(content);
    m_avatar->setFixedSize(44, 44);
    m_avatar->setAlignment(Qt::AlignCenter);
    // The avatar is captured by value, so the restyle needs only the label, which is also the
    // connection's context.
    const auto avatarStyle = [avatar = m_avatar] {
        const SchemeColors &c = theme().colors();
        theme().titleMedium().toBold().withColor(&SchemeColors::onPrimary).applyTo(avatar);
        avatar->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:22px;}")
                                  .arg(c.primary.name(), c.onPrimary.name()));
    };
    avatarStyle();
    connect(&theme(), &Theme::changed, m_avatar, avatarStyle);
    headerLine->addWidget(m_avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(6);
    // A long address is cut, whole in its tooltip.
    m_email = new TooltipText(QString(), content);
    m_email->setObjectName(QStringLiteral("userCenterEmail"));
    // The style follows theme and text scale changes by itself.
    theme().titleMedium().toBold().applyTo(m_email);
    names->addWidget(m_email);
    // The tags side by side where both show whole, else one under the other.
    auto *tags = new WrapRow(6, content);
    m_planTag = userCenterTag(tags);
    m_planTag->setObjectName(QStringLiteral("userCenterPlanTag"));
    m_expiryTag = userCenterTag(tags);
    m_expiryTag->setObjectName(QStringLiteral("userCenterExpiryTag"));
    tags->addWidget(m_planTag);
    tags->addWidget(m_expiryTag);
    auto *tagsLine = new QHBoxLayout;
    tagsLine->addWidget(tags);
    tagsLine->addStretch(1);
    names->addLayout(tagsLine);
    headerLine->addLayout(names, 1);
    m_detailsIcon = new GlyphView(MaterialIcon::expandMore, 24, content);
    headerLine->addWidget(m_detailsIcon);
    auto *headerButton = new QPushButton(content);
    headerButton->setObjectName(QStringLiteral("userCenterHeaderButton"));
    headerButton->setFlat(true);
    headerButton->setCursor(Qt::PointingHandCursor);
    // At least 60 high, and as high as its content needs at a larger text scale (a button's own
    // size hint knows nothing of the layout in it).
    headerLine->addStrut(60);
    // SetMinimumSize makes the layout's minimum size the button's own minimum, so the header grows
    // with its content rather than following the button's size hint.
    headerLine->setSizeConstraint(QLayout::SetMinimumSize);
    headerButton->setLayout(headerLine);
    headerButton->setStyleSheet(QStringLiteral("QPushButton{border:none;text-align:left;}"));
    // The icon is set from the reveal's state after the toggle, so it shows expandLess exactly
    // while the details are open.
    connect(headerButton, &QAbstractButton::clicked, this, [this] {
        m_detailsReveal->toggle();
        m_detailsIcon->setIcon(m_detailsReveal->isOpen() ? MaterialIcon::expandLess : MaterialIcon::expandMore);
    });
    column->addWidget(headerButton);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    tiles->addWidget(
        userCenterTile(MaterialIcon::accountBalanceWallet, &AppLocalizations::userCenterBalanceCommission, &m_balance),
        1);
    tiles->addWidget(userCenterTile(MaterialIcon::dataUsage, &AppLocalizations::trafficUsage, &m_traffic),
                     1);
    // The object names are set once the tiles have handed back their value labels.
    m_balance->setObjectName(QStringLiteral("userCenterBalance"));
    m_traffic->setObjectName(QStringLiteral("userCenterTraffic"));
    column->addLayout(tiles);

    m_details = new QWidget(content);
    m_details->setObjectName(QStringLiteral("userCenterDetails"));
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(0);
    auto *help = new FilledButton(MaterialIcon::info, FilledButton::Style::text, m_details);
    help->setObjectName(QStringLiteral("userCenterAutoRenewalHelp"));
    help->setAccessibleName(appLocalizations.userCenterAutoRenewalHelpTitle());
    followLanguageChanges(help, [help] {
        help->setAccessibleName(appLocalizations.userCenterAutoRenewalHelpTitle());
    });
    connect(help, &QAbstractButton::clicked, this, &UserInfoPage::showAutoRenewHelp);
    // The switch shows the held value; only refreshed information moves it.
    const auto sender = [this](const QString &key) {
        return [this, key](bool wanted) {
            runDetached(m_vm->updateSetting(key, wanted), QStringLiteral("account setting"));
        };
    };
    details->addWidget(switchRow(&AppLocalizations::userCenterAutoRenewal, &m_autoRenewal,
                                 sender(QStringLiteral("auto_renewal")), help));
    details->addWidget(switchRow(&AppLocalizations::userCenterRemindExpire, &m_remindExpire,
                                 sender(QStringLiteral("remind_expire"))));
    details->addWidget(switchRow(&AppLocalizations::userCenterRemindTraffic, &m_remindTraffic,
                                 sender(QStringLiteral("remind_traffic"))));
    // Each switch's object name is the same key that its callback sends.
    m_autoRenewal->setObjectName(QStringLiteral("auto_renewal"));
    m_remindExpire->setObjectName(QStringLiteral("remind_expire"));
    m_remindTraffic->setObjectName(QStringLiteral("remind_traffic"));
    column->addWidget(m_details);
    // The header button and closeAccountForms open and close the details through this reveal.
    m_detailsReveal = new HeightReveal(m_details);
    m_detailsReveal->setObjectName(QStringLiteral("userCenterDetailsBox"));
    return sectionCard(content);
}

QWidget *UserInfoPage::buildHelpCard()
{
    auto *content = new QWidget;
    auto *column = cardColumn(content);
    column->setSpacing(4);
    column->addWidget(
        roleLabel(&AppLocalizations::userCenterHelpSupport, TextRole::titleMedium, content, true));

    auto *cards =
        new EntryRow(MaterialIcon::cardGiftcard, &AppLocalizations::rechargeCardTitle,
                     &AppLocalizations::rechargeCardEntrySubtitle, MaterialIcon::chevronRight, content);
    cards->setObjectName(QStringLiteral("userCenterCards"));
    connect(cards, &QAbstractButton::clicked, this,
            [this] { openSubPage(QStringLiteral("giftCard")); });
    column->addWidget(cards);

    // Unlike the other rows, which push sub-pages, this tile opens and closes an inline panel
    // below it.
    m_depositTile =
        new EntryRow(MaterialIcon::accountBalanceWallet, &AppLocalizations::userCenterDeposit,
                     &AppLocalizations::userCenterDepositSubtitle, MaterialIcon::expandMore, content);
    m_depositTile->setObjectName(QStringLiteral("userCenterDepositTile"));
    column->addWidget(m_depositTile);
    m_depositPanel = new QWidget(content);
    auto *deposit = new QVBoxLayout(m_depositPanel);
    deposit->setContentsMargins(8, 4, 8, 8);
    m_depositAmount = textField(&AppLocalizations::userCenterDepositHint, m_depositPanel);
    m_depositAmount->setObjectName(QStringLiteral("userCenterDepositAmount"));
    // This is only an input hint: the text goes to recharge as typed, so checking the amount is
    // the model's task.
    m_depositAmount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    deposit->addWidget(m_depositAmount);
    m_depositButton = new account_parts::BusyButton(&AppLocalizations::userCenterDepositAction,
                                                    true, m_depositPanel);
    m_depositButton->setObjectName(QStringLiteral("userCenterDepositButton"));
    deposit->addWidget(m_depositButton);
    // The amount is read when the deposit is submitted, not when the panel opens.
    submitFrom(m_depositAmount, m_depositButton, [this] {
        runDetached(m_vm->recharge(m_depositAmount->text()), QStringLiteral("top-up"));
    });
    m_depositPanel->setVisible(false);
    column->addWidget(m_depositPanel);
    connect(m_depositTile, &QAbstractButton::clicked, this, [this] {
        // The open state is read from the panel's visibility, so closeAccountForms hiding the
        // panel keeps this toggle in step.
        const bool open = !m_depositPanel->isVisible();
        m_depositPanel->setVisible(open);
        m_depositTile->setTrailing(open ? MaterialIcon::expandLess : MaterialIcon::expandMore);
        if (open)
            m_depositAmount->setFocus();
    });

    auto *faq =
        new EntryRow(MaterialIcon::quiz, &AppLocalizations::userCenterFaqTitle,
                     &AppLocalizations::userCenterFaqSubtitle, MaterialIcon::chevronRight, content);
    faq->setObjectName(QStringLiteral("userCenterFaq"));
    connect(faq, &QAbstractButton::clicked, this, [this] { openSubPage(QStringLiteral("faq")); });
    column->addWidget(faq);
    auto *chat = new EntryRow(MaterialIcon::chat, &AppLocalizations::userCenterOnlineSupport,
                              &AppLocalizations::userCenterOnlineSupportSubtitle,
                              MaterialIcon::chevronRight, content);
    chat->setObjectName(QStringLiteral("userCenterChat"));
    connect(chat, &QAbstractButton::clicked, this, [this] { openSubPage(QStringLiteral("chat")); });
    column->addWidget(chat);

    // Side by side where they fit, else one under the other.
    auto *links = new WrapRow(8, content);
    links->setObjectName(QStringLiteral("userCenterLinks"));
    links->addWidget(linkButton(MaterialIcon::public_, &AppLocalizations::userCenterOfficialWebsite,
                                UserCenterViewModel::officialWebsiteUrl(), content));
    links->addWidget(linkButton(MaterialIcon::send, &AppLocalizations::userCenterJoinGroup,
                                UserCenterViewModel::groupInviteUrl(), content));
    links->addWidget(linkButton(MaterialIcon::cloudDownload, &AppLocalizations::userCenterClientDownload,
                                UserCenterViewModel::clientDownloadUrl(), content));
    column->addWidget(links);
    return sectionCard(content);
}

void UserInfoPage::refresh()
{
    // The loading and sign-in views return before any account widget is written, so figures are
    // only set while the account view is current; the sign-in view also resets the account card.
    switch (m_vm->view()) {
    case UserCenterViewModel::View::loading:
        m_stack->setCurrentIndex(0);
        return;
    case UserCenterViewModel::View::signIn:
        m_stack->setCurrentIndex(1);
        closeAccountForms();
        return;
    case UserCenterViewModel::View::account:
        m_stack->setCurrentIndex(2);
        break;
    }
    m_avatar->setText(m_vm->avatarLetter());
    // No member holds the header button, so it is found by object name; its accessible name is the
    // address.
    if (auto *header = findChild<QPushButton *>(QStringLiteral("userCenterHeaderButton")))
        header->setAccessibleName(m_vm->email());
    m_email->setFullText(m_vm->email());
    setTagText(m_planTag, m_vm->planTag());
    setTagText(m_expiryTag, m_vm->expiryTag());
    m_balance->setText(m_vm->balanceText());
    m_traffic->setText(m_vm->trafficText());
    // While any setting update is in flight, all three switches are disabled, and each shows the
    // value the model holds.
    const bool busy = m_vm->updatingSetting();
    for (auto [box, value] : {std::pair{m_autoRenewal, m_vm->autoRenewal()},
                              std::pair{m_remindExpire, m_vm->remindExpire()},
                              std::pair{m_remindTraffic, m_vm->remindTraffic()}}) {
        box->setValue(value);
        box->setEnabled(!busy);
    }
    // The deposit button shows busy while a top-up runs.
    m_depositButton->setBusy(m_vm->depositing());
}

void UserInfoPage::closeAccountForms()
{
    // The next account starts from a closed card: nothing the previous one opened or typed.
    if (m_detailsReveal->isOpen()) {
        m_detailsReveal->setOpen(false);
        m_detailsIcon->setIcon(MaterialIcon::expandMore);
    }
    // The typed amount and the open panel are cleared for the next account, and the tile's arrow
    // is set to match.
    m_depositAmount->clear();
    m_depositPanel->setVisible(false);
    m_depositTile->setTrailing(MaterialIcon::expandMore);
    // The scroll area is found by object name and scrolled back to the top.
    if (auto *scroll = findChild<QScrollArea *>(QStringLiteral("userCenterScroll")))
        scroll->verticalScrollBar()->setValue(0);
}

void UserInfoPage::openSubPage(const QString &id)
{
    // Nothing opens when this page is not inside a navigator.
    if (Navigator *navigator = Navigator::of(this))
        m_registry.pushSubPage(navigator, id);
}

void UserInfoPage::confirmAndLogout()
{
    // The page can be deleted while the dialog is open, so the coroutine holds a QPointer and
    // checks it before using m_vm; a dismissed dialog gives no value and, like a refusal, signs
    // nobody out.
    auto run = [](QPointer<UserInfoPage> self) -> QCoro::Task<void> {
        const DialogResult<bool> answer = co_await showMessageDialog(
            self, &AppLocalizations::logoutConfirmMessage, &AppLocalizations::logoutConfirmTitle,
            &AppLocalizations::logoutConfirmAction);
        if (!self || !answer.hasValue() || !answer.value())
            co_return;
        co_await self->m_vm->logout();
    };
    // The task runs detached under the label used for its reporting.
    runDetached(run(this), QStringLiteral("sign-out"));
}

void UserInfoPage::showAutoRenewHelp()
{
    // The help dialog is shown without waiting for its answer, since nothing follows from it.
    runDetached(showMessageDialog(this, &AppLocalizations::userCenterAutoRenewalHelpBody,
                                  &AppLocalizations::userCenterAutoRenewalHelpTitle,
                                  &AppLocalizations::confirm, false),
                QStringLiteral("auto-renewal help"));
}

} // namespace ovra::ui
