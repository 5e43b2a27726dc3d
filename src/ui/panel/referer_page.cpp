/*
 * Builds the invite page on an InviteViewModel. A stacked layout switches between the content, a
 * loading spinner, a failure screen with retry and a sign-in-again screen according to the view
 * model's view. The content shows the invite code, a QR code of the invite link, two statistics,
 * numbered rules and a button that opens a sheet with the invitation text. refresh alone chooses
 * the stack page, and only in the content view does it fill the labels and the QR text. Saving and
 * sharing the QR code pass PNG bytes from qrPicturePng to the view model. The sheets hold the page
 * through QPointer and check it before each use.
 */
#include "ui/panel/referer_page.h"

#include <algorithm>

#include <QBuffer>
#include <QBoxLayout>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "common/async.h"
#include "l10n/app_localizations.h"
#include "ui/panel/account_parts.h"
#include "ui/panel/purchase_widgets.h"
#include "ui/panel/qr_code.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/loading.h"
#include "ui/widgets/scroll.h"
#include "ui/widgets/scaffold_navigator.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/wrap_row.h"

namespace ovra::ui {
namespace {

using namespace account_parts;

// Two buttons of equal width side by side; one above the other when their texts do not fit
// side by side (larger text in the narrow sheet).
class InviteButtonPair : public QWidget
{
public:
    // Both buttons get stretch 1, so side by side they share the width equally.
    InviteButtonPair(QWidget *first, QWidget *second, QWidget *parent)
        : QWidget(parent)
        , m_first(first)
        , m_second(second)
        , m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->addWidget(first, 1);
        m_layout->addWidget(second, 1);
    }

    // Example: widths 120 and 140, heights 40, spacing 8 give a minimum of 140 by 40 side by side,
    // and 140 by 88 when stacked.
    QSize minimumSizeHint() const override
    {
        const QSize one = m_first->sizeHint();
        const QSize two = m_second->sizeHint();
        return {std::max(one.width(), two.width()),
                one.height() + (stacked() ? two.height() + m_layout->spacing() : 0)};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // With the same buttons, needed is 120 + 140 + 8 = 268, so a width of 260 stacks them and
        // 268 or more puts them side by side.
        const int needed =
            m_first->sizeHint().width() + m_second->sizeHint().width() + m_layout->spacing();
        const auto direction =
            width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
        // updateGeometry runs only when the direction flips, so the parent reads the new minimum
        // height without being asked again on every resize.
        if (direction != m_layout->direction()) {
            m_layout->setDirection(direction);
            updateGeometry();
        }
        QWidget::resizeEvent(event);
    }

private:
    bool stacked() const { return m_layout->direction() == QBoxLayout::TopToBottom; }

    QWidget *m_first;
    QWidget *m_second;
    QBoxLayout *m_layout;
};

// Passes the value label out through value so the caller can fill it later; the caption below it
// is fixed text.
QWidget *inviteStatTile(CatalogueText label, QLabel **value, QWidget *parent)
{
    auto *tile = new QWidget(parent);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 4, 0, 4);
    *value = roleLabel(QString(), TextRole::headlineSmall, tile, true,
                       [] { return theme().colors().primary; });
    (*value)->setAlignment(Qt::AlignCenter);
    column->addWidget(*value);
    auto *caption = roleLabel(label, TextRole::bodySmall, tile, false,
                              [] { return theme().colors().onSurfaceVariant; });
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return tile;
}

// Takes over an unparented text label, reparents it to the row and puts a numbered round badge in
// front of it.
QWidget *inviteRuleRow(int number, QLabel *text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    auto *badge = roleLabel(QString::number(number), TextRole::labelMedium, row, true,
                            [] { return theme().colors().onPrimaryContainer; });
    badge->setAlignment(Qt::AlignCenter);
    const auto style = [badge] {
        // The circle grows with the text scale.
        const int side = std::max(22, QFontMetrics(badge->font()).height() + 4);
        badge->setFixedSize(side, side);
        badge->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:%2px;}")
                                 .arg(theme().colors().primaryContainer.name())
                                 .arg(side / 2));
    };
    style();
    // Runs again on each theme change, so the size follows a change of the font as well as of the
    // colours.
    QObject::connect(&theme(), &Theme::changed, badge, style);
    // Top alignment keeps the badge beside the first line when the rule text wraps.
    line->addWidget(badge, 0, Qt::AlignTop);
    text->setParent(row);
    line->addWidget(text, 1);
    return row;
}

} // namespace

RefererPage::RefererPage(AccountSession &session, QWidget *parent)
    : QWidget(parent)
    , m_vm(new InviteViewModel(session, this))
{
    setObjectName(QStringLiteral("invitePage"));
    // The order of the pages added below gives indices 0 to 3, and refresh depends on them.
    m_stack = new QStackedLayout(this);
    m_stack->addWidget(buildContent());
    auto *loading = new QWidget(this);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new CommonCircleLoading(loading), 0, Qt::AlignCenter);
    m_stack->addWidget(loading);
    m_stack->addWidget(buildFailed());
    m_stack->addWidget(buildSignInAgain());
    connect(m_vm, &InviteViewModel::changed, this, &RefererPage::refresh);
    connect(m_vm, &InviteViewModel::message, this,
            [this](const QString &text) { showPageMessage(this, text); });
    followLanguageChanges(this, [this] { refresh(); });
    refresh();
    // Loading starts right away; the view model's changed signals then move the stack from loading
    // to content, failure or sign-in.
    runDetached(m_vm->start(), QStringLiteral("invitations"));
}

QWidget *RefererPage::buildContent()
{
    auto *content = new QWidget;
    auto *column = pageColumn(content, 16);

    // Header: the invitation and the code with its copy button.
    auto *header = new QWidget(content);
    auto *headerColumn = cardColumn(header);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(12);
    titleLine->addWidget(new GlyphView(
        MaterialIcon::redeem, [] { return theme().colors().primary; }, 32, header));
    auto *titles = new QVBoxLayout;
    titles->addWidget(
        roleLabel(&AppLocalizations::referInviteTitle, TextRole::titleLarge, header, true));
    titles->addWidget(roleLabel(&AppLocalizations::referInviteSubtitle, TextRole::bodyMedium,
                                header, false, [] { return theme().colors().onSurfaceVariant; }));
    titleLine->addLayout(titles, 1);
    headerColumn->addLayout(titleLine);
    auto *codeLine = new QHBoxLayout;
    m_codeLabel = roleLabel(QString(), TextRole::titleMedium, header, true);
    m_codeLabel->setObjectName(QStringLiteral("inviteCode"));
    m_codeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    codeLine->addWidget(m_codeLabel, 1);
    auto *copyCode = new FilledButton(&AppLocalizations::copy, FilledButton::Style::text, header);
    copyCode->setObjectName(QStringLiteral("inviteCopyCode"));
    // The code is read from the view model at click time, so the copy always matches what is
    // currently shown.
    connect(copyCode, &QAbstractButton::clicked, this,
            [this] { copy(m_vm->code(), appLocalizations.referCodeCopied()); });
    codeLine->addWidget(copyCode);
    headerColumn->addLayout(codeLine);
    headerColumn->addWidget(roleLabel(&AppLocalizations::referShareHint, TextRole::bodySmall,
                                      header, false,
                                      [] { return theme().colors().onSurfaceVariant; }));
    column->addWidget(sectionCard(header));

    // The QR card.
    auto *qrCard = new QWidget(content);
    auto *qrColumn = cardColumn(qrCard);
    auto *qrTitle = new QHBoxLayout;
    qrTitle->addWidget(
        roleLabel(&AppLocalizations::referQrShareTitle, TextRole::titleMedium, qrCard, true), 1);
    auto *scanHint = roleLabel(&AppLocalizations::referQrScanHint, TextRole::bodySmall, qrCard,
                               false, [] { return theme().colors().onSurfaceVariant; });
    // The hint stays on one line beside the title instead of wrapping under it.
    scanHint->setWordWrap(false);
    qrTitle->addWidget(scanHint);
    qrColumn->addLayout(qrTitle);
    m_qr = new QrCodeView(qrCard);
    m_qr->setObjectName(QStringLiteral("inviteQr"));
    // A secondary click or a long left press on the QR code opens the share and save sheet.
    connect(m_qr, &QrCodeView::optionsRequested, this, &RefererPage::showQrOptions);
    qrColumn->addWidget(m_qr, 0, Qt::AlignHCenter);
    // Side by side where they fit, else one under the other.
    auto *qrActions = new WrapRow(8, qrCard);
    auto *share =
        new FilledButton(&AppLocalizations::referShareQr, FilledButton::Style::tonal, qrCard);
    share->setObjectName(QStringLiteral("inviteShareQr"));
    connect(share, &QAbstractButton::clicked, this, &RefererPage::shareQrCode);
    auto *save =
        new FilledButton(&AppLocalizations::referSaveQr, FilledButton::Style::tonal, qrCard);
    save->setObjectName(QStringLiteral("inviteSaveQr"));
    connect(save, &QAbstractButton::clicked, this, &RefererPage::saveQrCode);
    auto *copyLink =
        new FilledButton(&AppLocalizations::copyLink, FilledButton::Style::filled, qrCard);
    copyLink->setObjectName(QStringLiteral("inviteCopyLink"));
    connect(copyLink, &QAbstractButton::clicked, this,
            [this] { copy(m_vm->link(), appLocalizations.referLinkCopied()); });
    qrActions->addWidget(share);
    qrActions->addWidget(save);
    qrActions->addWidget(copyLink);
    qrColumn->addWidget(qrActions);
    column->addWidget(sectionCard(qrCard));

    // Statistics.
    auto *stats = new QWidget(content);
    auto *statsColumn = cardColumn(stats);
    statsColumn->addWidget(
        roleLabel(&AppLocalizations::referStatTitle, TextRole::titleMedium, stats, true));
    auto *tiles = new QHBoxLayout;
    // inviteStatTile sets m_invited and m_commission, so the object names can only be set after
    // these calls.
    tiles->addWidget(inviteStatTile(&AppLocalizations::referInvitedCount, &m_invited, stats), 1);
    tiles->addWidget(inviteStatTile(&AppLocalizations::referTotalCommission, &m_commission, stats),
                     1);
    m_invited->setObjectName(QStringLiteral("inviteCount"));
    m_commission->setObjectName(QStringLiteral("inviteCommission"));
    statsColumn->addLayout(tiles);
    column->addWidget(sectionCard(stats));

    // Rules.
    auto *rules = new QWidget(content);
    auto *rulesColumn = cardColumn(rules);
    rulesColumn->addWidget(
        roleLabel(&AppLocalizations::referRuleTitle, TextRole::titleMedium, rules, true));
    rulesColumn->addWidget(
        inviteRuleRow(1, roleLabel(&AppLocalizations::referRule1, TextRole::bodyMedium), rules));
    // Created without a parent for inviteRuleRow to adopt; its text includes the code, so refresh
    // fills it.
    m_rule2 = roleLabel(QString(), TextRole::bodyMedium);
    rulesColumn->addWidget(inviteRuleRow(2, m_rule2, rules));
    rulesColumn->addWidget(
        inviteRuleRow(3, roleLabel(&AppLocalizations::referRule3, TextRole::bodyMedium), rules));
    rulesColumn->addWidget(roleLabel(&AppLocalizations::referRuleNote, TextRole::bodySmall, rules,
                                     false, [] { return theme().colors().onSurfaceVariant; }));
    column->addWidget(sectionCard(rules));

    auto *refer =
        new FilledButton(&AppLocalizations::referFriend, FilledButton::Style::filled, content);
    refer->setObjectName(QStringLiteral("inviteReferFriend"));
    refer->setMinimumHeight(52);
    connect(refer, &QAbstractButton::clicked, this, &RefererPage::showInvitationSheet);
    column->addWidget(refer);
    column->addStretch(1);

    return scrollColumn(content, this);
}

QWidget *RefererPage::buildFailed()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("inviteFailed"));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new GlyphView(MaterialIcon::cloudOff, 56, box), 0, Qt::AlignHCenter);
    auto *text = roleLabel(&AppLocalizations::referLoadFailed, TextRole::bodyLarge, box);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto *retry = new FilledButton(&AppLocalizations::retry, FilledButton::Style::filled, box);
    retry->setObjectName(QStringLiteral("inviteRetry"));
    // Retry starts the view model's retry detached; the page follows its progress only through
    // changed.
    connect(retry, &QAbstractButton::clicked, this,
            [this] { runDetached(m_vm->retry(), QStringLiteral("invitations retry")); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

QWidget *RefererPage::buildSignInAgain()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("inviteSignInAgain"));
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new GlyphView(MaterialIcon::lock, 56, box), 0, Qt::AlignHCenter);
    auto *text = roleLabel(&AppLocalizations::sessionExpiredNotice, TextRole::bodyLarge, box);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *signIn =
        new FilledButton(&AppLocalizations::appSignInNow, FilledButton::Style::filled, box);
    signIn->setObjectName(QStringLiteral("inviteSignIn"));
    // Connected straight to the view model, so the sign-in flow is handled there and not by the
    // page.
    connect(signIn, &QAbstractButton::clicked, m_vm, &InviteViewModel::signInAgain);
    column->addWidget(signIn, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return box;
}

// Only the content view falls through to the label updates; the other views return early and leave
// the labels as they were.
void RefererPage::refresh()
{
    switch (m_vm->view()) {
    case InviteViewModel::View::content:
        m_stack->setCurrentIndex(0);
        break;
    case InviteViewModel::View::loading:
        m_stack->setCurrentIndex(1);
        return;
    case InviteViewModel::View::failed:
        m_stack->setCurrentIndex(2);
        return;
    case InviteViewModel::View::signInAgain:
        m_stack->setCurrentIndex(3);
        return;
    }
    m_codeLabel->setText(appLocalizations.referCodeLabel(m_vm->code()));
    m_invited->setText(m_vm->invitedCount());
    m_commission->setText(m_vm->totalCommission());
    m_rule2->setText(appLocalizations.referRule2(m_vm->code()));
    // The QR code encodes the link; QrCodeView skips encoding again when the link is unchanged.
    m_qr->setText(m_vm->link());
}

void RefererPage::copy(const QString &text, const QString &message)
{
    QGuiApplication::clipboard()->setText(text);
    showPageMessage(this, message);
}

// With no picture (no QR view, or nothing encoded) it shows a message and returns empty bytes.
// Otherwise it copies the picture onto a fresh white RGB32 image and encodes it as PNG into
// memory; a failed encode returns empty bytes with no message.
QByteArray RefererPage::qrPicturePng() const
{
    const QImage drawn = m_qr ? m_qr->picture() : QImage();
    if (drawn.isNull()) {
        // const_cast because showPageMessage takes a non-const widget while this method is const.
        showPageMessage(const_cast<RefererPage *>(this), appLocalizations.referQrCaptureFailed());
        return {};
    }
    QImage picture(drawn.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).drawImage(0, 0, drawn);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        return {};
    return png;
}

void RefererPage::saveQrCode()
{
    // The bytes may be empty when capture failed; the view model receives them either way.
    m_vm->saveQrPicture(qrPicturePng());
}

void RefererPage::shareQrCode()
{
    m_vm->shareQrPicture(qrPicturePng());
}

void RefererPage::showQrOptions()
{
    QPointer<RefererPage> self(this);
    // Each option first pops the sheet, then acts only when the page still exists, so the sheet
    // closes in both cases.
    showSheet(this, [self](QWidget *, SheetType) -> QWidget * {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(8, 8, 8, 16);
        auto *share = new EntryRow(MaterialIcon::share, &AppLocalizations::referShareQr, nullptr,
                                   std::nullopt, box);
        share->setObjectName(QStringLiteral("qrOptionShare"));
        auto *save = new EntryRow(MaterialIcon::save, &AppLocalizations::referSaveToDesktop,
                                  nullptr, std::nullopt, box);
        save->setObjectName(QStringLiteral("qrOptionSave"));
        column->addWidget(share);
        column->addWidget(save);
        QObject::connect(share, &QAbstractButton::clicked, box, [self, box] {
            Navigator::popOf(box, RouteResult::none());
            if (self)
                self->shareQrCode();
        });
        QObject::connect(save, &QAbstractButton::clicked, box, [self, box] {
            Navigator::popOf(box, RouteResult::none());
            if (self)
                self->saveQrCode();
        });
        return box;
    });
}

void RefererPage::showInvitationSheet()
{
    QPointer<RefererPage> self(this);
    SheetProps props;
    props.isScrollControlled = true;
    showSheet(
        this,
        [self](QWidget *, SheetType) -> QWidget * {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(16, 8, 16, 16);
            column->setSpacing(10);
            // When the page is already gone, the sheet shows an empty box.
            if (!self)
                return box;
            InviteViewModel *vm = self->m_vm;
            column->addWidget(
                roleLabel(&AppLocalizations::invitationTextTitle, TextRole::titleLarge, box, true));
            column->addWidget(roleLabel(&AppLocalizations::referInvitationHint, TextRole::bodySmall,
                                        box, false,
                                        [] { return theme().colors().onSurfaceVariant; }));
            auto *text = new QPlainTextEdit(vm->invitationText(), box);
            text->setObjectName(QStringLiteral("invitationText"));
            // The text follows language changes while the view model still exists; the edit widget
            // is the context, so the update stops with the sheet.
            followLanguageChanges(text, [text, vm = QPointer<InviteViewModel>(vm)] {
                if (vm)
                    text->setPlainText(vm->invitationText());
            });
            text->setReadOnly(true);
            text->setMaximumHeight(240);
            // The program's thin bar; its thumb stays shown: the text goes on below.
            CommonScrollBar::install(text, false, true);
            theme().bodyMedium().applyTo(text);
            column->addWidget(text);
            auto *copyText =
                new FilledButton(&AppLocalizations::copyText, FilledButton::Style::tonal, box);
            copyText->setObjectName(QStringLiteral("inviteCopyText"));
            auto *shareNow =
                new FilledButton(&AppLocalizations::shareNow, FilledButton::Style::filled, box);
            shareNow->setObjectName(QStringLiteral("inviteShareText"));
            column->addWidget(new InviteButtonPair(copyText, shareNow, box));
            auto *copyCode =
                new FilledButton(&AppLocalizations::referCopyCode, FilledButton::Style::text, box);
            copyCode->setObjectName(QStringLiteral("inviteCopyCode"));
            auto *copyLink =
                new FilledButton(&AppLocalizations::referCopyLink, FilledButton::Style::text, box);
            copyLink->setObjectName(QStringLiteral("inviteCopyLink"));
            column->addWidget(new InviteButtonPair(copyCode, copyLink, box));
            // A side sheet is the window's height: the room left goes below the buttons.
            column->addStretch(1);
            // Copying the text closes the sheet and then shows the message on the page; the other
            // three buttons leave the sheet open.
            QObject::connect(copyText, &QAbstractButton::clicked, box, [self, box] {
                QGuiApplication::clipboard()->setText(self ? self->m_vm->invitationText()
                                                           : QString());
                Navigator::popOf(box, RouteResult::none());
                if (self)
                    showPageMessage(self, appLocalizations.copiedInvitationText());
            });
            QObject::connect(shareNow, &QAbstractButton::clicked, box, [self] {
                if (self)
                    self->m_vm->shareInvitationText();
            });
            QObject::connect(copyCode, &QAbstractButton::clicked, box, [self] {
                if (self)
                    self->copy(self->m_vm->code(), appLocalizations.referCodeCopied());
            });
            QObject::connect(copyLink, &QAbstractButton::clicked, box, [self] {
                if (self)
                    self->copy(self->m_vm->link(), appLocalizations.referLinkCopied());
            });
            return box;
        },
        props);
}

} // namespace ovra::ui
