/*
 * Shows a form in which one rule is added or edited and closes with it as an [id, value] text
 * list. Parts::make builds the widgets before the base class exists, so their content and confirm
 * button can be handed to CommonDialog; the private constructor then keeps pointers to them and
 * wires their signals. A flag shared with both field validators keeps their messages hidden until
 * the first submission. The chosen action and the two flags live in the dialog; refreshFlags
 * brings the cards, the flags row and the action button in line with them after every change.
 * submit either returns an unchanged stored rule as it was or validates both fields and builds the
 * rule from the draft.
 */
#include "ui/settings/add_or_edit_rule_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/card.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/input.h"
#include "ui/widgets/theme.h"
#include "ui/widgets/kit_style.h"

namespace ovra::ui {
namespace {

// Also the menu's minimum width, so the list of targets is at least as wide as the field.
constexpr int kRuleTargetFieldWidth = 200;
constexpr int kRuleTargetListHeight = 250;

// A plain card showing one flag's label; selected while the flag is on.
CommonCard *ruleFlagCard(const QString &label)
{
    // The card's selected state is set by refreshFlags, not here.
    auto *text = new QLabel(label);
    text->setTextFormat(Qt::PlainText);
    theme().bodyMedium().applyTo(text);
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 12, 16, 12);
    row->addWidget(text);
    CommonCard::Options options;
    options.type = CommonCardType::plain;
    return new CommonCard(box, options);
}

} // namespace

// The widgets built ahead of the dialog, handed over to it by the private constructor.
struct AddOrEditRuleDialog::Parts
{
    QWidget *content = nullptr;
    FilledButton *action = nullptr;
    FormTextField *content_ = nullptr;
    FormTextField *target = nullptr;
    FilledButton *targetMenu = nullptr;
    QWidget *flags = nullptr;
    CommonCard *src = nullptr;
    CommonCard *noResolve = nullptr;
    TextButton *confirm = nullptr;
    // Shared, so the validators kept by the fields and the dialog's submit handlers read and write
    // the same flag whichever of them lives longer.
    std::shared_ptr<bool> armed = std::make_shared<bool>(false);

    static Parts make(const RuleDraft &draft)
    {
        Parts parts;
        parts.content = new QWidget;
        auto *column = new QVBoxLayout(parts.content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        parts.action = new FilledButton(ruleActionWord(draft.action), FilledButton::Style::tonal);
        column->addWidget(parts.action, 0, Qt::AlignLeft);
        column->addSpacing(24);

        // The fields show their messages only once the dialog has been submitted.
        const std::shared_ptr<bool> armed = parts.armed;
        FormTextField::Options content;
        content.value = draft.content;
        content.labelText = appLocalizations.content();
        // Returning no message while unarmed keeps the field quiet as the user types; after the
        // first submission each edit is checked.
        content.validator = [armed](const QString &text) -> std::optional<QString> {
            return *armed ? validateRuleContent(text) : std::nullopt;
        };
        parts.content_ = new FormTextField(content, parts.content);
        column->addWidget(parts.content_);
        column->addSpacing(24);

        FormTextField::Options target;
        target.value = draft.target;
        target.labelText = appLocalizations.ruleTarget();
        target.validator = [armed](const QString &text) -> std::optional<QString> {
            return *armed ? validateRuleTarget(text) : std::nullopt;
        };
        parts.target = new FormTextField(target, parts.content);
        parts.target->setFixedWidth(kRuleTargetFieldWidth);
        // The list of built-in targets opens from the arrow inside the field's end.
        parts.targetMenu = new FilledButton(MaterialIcon::arrowDropDown, FilledButton::Style::text);
        parts.targetMenu->setAccessibleName(appLocalizations.ruleTarget());
        parts.target->setTrailing(parts.targetMenu);
        // In a row with a stretch, not aligned in the column: the column then asks the field's
        // height at its own width, so a wrapped message makes the dialog grow.
        auto *targetRow = new QHBoxLayout;
        targetRow->setSpacing(0);
        targetRow->addWidget(parts.target);
        targetRow->addStretch(1);
        column->addLayout(targetRow);

        parts.flags = new QWidget(parts.content);
        auto *flagsColumn = new QVBoxLayout(parts.flags);
        flagsColumn->setContentsMargins(0, 20, 0, 0);
        auto *flagsRow = new QHBoxLayout;
        flagsRow->setSpacing(8);
        parts.src = ruleFlagCard(appLocalizations.sourceIp());
        parts.noResolve = ruleFlagCard(appLocalizations.noResolve());
        flagsRow->addWidget(parts.src);
        flagsRow->addWidget(parts.noResolve);
        flagsRow->addStretch(1);
        flagsColumn->addLayout(flagsRow);
        column->addWidget(parts.flags);
        column->addSpacing(20);

        // Made without a parent; the base class receives it as the dialog's only button.
        parts.confirm = new TextButton(&AppLocalizations::confirm);
        return parts;
    }
};

// Delegating lets Parts::make run before the base class, which needs the content widget and the
// confirm button.
AddOrEditRuleDialog::AddOrEditRuleDialog(std::optional<Rule> rule, RuleDraft draft, QWidget *parent)
    : AddOrEditRuleDialog(rule, draft, Parts::make(draft), parent)
{
}

AddOrEditRuleDialog::AddOrEditRuleDialog(std::optional<Rule> rule, RuleDraft draft, const Parts &parts,
                       QWidget *parent)
    : CommonDialog(rule ? appLocalizations.editRule() : appLocalizations.addRule(), parts.content,
                   {parts.confirm}, std::nullopt, parent)
    , m_rule(std::move(rule))
    , m_initial(draft)
    , m_actionValue(draft.action)
    , m_src(draft.src)
    , m_noResolve(draft.noResolve)
    , m_action(parts.action)
    , m_content(parts.content_)
    , m_target(parts.target)
    , m_targetMenu(parts.targetMenu)
    , m_flags(parts.flags)
    , m_srcCard(parts.src)
    , m_noResolveCard(parts.noResolve)
    , m_confirm(parts.confirm)
{
    const std::shared_ptr<bool> armed = parts.armed;
    // Arming before submit makes validate show the fields' messages from this point on.
    connect(m_confirm, &QAbstractButton::clicked, this, [this, armed] {
        *armed = true;
        submit();
    });
    // Enter in either field submits.
    for (FormTextField *field : {m_content, m_target})
        connect(field, &FormTextField::submitted, this, [this, armed] {
            *armed = true;
            submit();
        });
    connect(m_action, &QAbstractButton::clicked, this, [this] { chooseAction(); });
    connect(m_targetMenu, &QAbstractButton::clicked, this, &AddOrEditRuleDialog::openTargetMenu);
    // The flag's value is kept in the dialog; the card only mirrors it through refreshFlags.
    m_srcCard->setOnPressed([this] {
        m_src = !m_src;
        refreshFlags();
    });
    m_noResolveCard->setOnPressed([this] {
        m_noResolve = !m_noResolve;
        refreshFlags();
    });
    // Brings the cards, the flags row and the action label in line with the starting draft.
    refreshFlags();
}

RuleDraft AddOrEditRuleDialog::draft() const
{
    // The flags are read as they stand even when the action hides them; whether they count is left
    // to ruleOfDraft.
    RuleDraft out;
    out.action = m_actionValue;
    out.content = m_content->text();
    out.target = m_target->text();
    out.src = m_src;
    out.noResolve = m_noResolve;
    return out;
}

void AddOrEditRuleDialog::refreshFlags()
{
    m_srcCard->setSelected(m_src);
    m_noResolveCard->setSelected(m_noResolve);
    // The flags row shows only for actions that take parameters; hiding it keeps m_src and
    // m_noResolve as they were.
    const bool shown = hasParams(m_actionValue);
    m_flags->setVisible(shown);
    m_action->setText(ruleActionWord(m_actionValue));
    // The new word can change the button's width, so the layout is asked to measure it again.
    m_action->updateGeometry();
}

void AddOrEditRuleDialog::setAction(RuleAction action)
{
    m_actionValue = action;
    refreshFlags();
}

void AddOrEditRuleDialog::submit()
{
    // An unchanged stored rule goes back as it was, even one the form cannot show whole
    // ("MATCH,DIRECT" has no content).
    if (m_rule && draft() == m_initial) {
        close(RouteResult::of(QVariant(QStringList{m_rule->id, m_rule->value})));
        return;
    }
    // Both fields show their messages, whichever fails first.
    const bool contentValid = m_content->validate();
    const bool targetValid = m_target->validate();
    if (!contentValid || !targetValid)
        return;
    // The stored rule and the starting draft go along, so the rule built from the draft can be
    // related to the one being edited.
    const Rule rule = ruleOfDraft(draft(), m_rule, m_initial);
    close(RouteResult::of(QVariant(QStringList{rule.id, rule.value})));
}

QCoro::Task<void> AddOrEditRuleDialog::chooseAction()
{
    // A second click while the chooser is open does nothing.
    if (m_choosing)
        co_return;
    m_choosing = true;
    QVariantList options;
    for (RuleAction action : addedRuleActions())
        options << QVariant(int(action));
    auto *chooser = new OptionsDialog(
        appLocalizations.ruleName(), options, QVariant(int(m_actionValue)),
        [](const QVariant &value) { return ruleActionWord(RuleAction(value.toInt())); });
    // The dialog can be destroyed while the chooser is awaited; the guard stops the coroutine from
    // touching its members then.
    QPointer<AddOrEditRuleDialog> self(this);
    const RouteResult result = co_await showCommonDialogAsync(this, chooser, false);
    if (!self)
        co_return;
    m_choosing = false;
    // A dismissal carries no value, so the action stays as it was.
    if (result.hasValue())
        setAction(RuleAction(result.value().toInt()));
}

void AddOrEditRuleDialog::openTargetMenu()
{
    auto *menu = new QMenu(this);
    // Each opening builds a new menu; deleting it on close keeps menus from piling up under the
    // dialog.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ui::applyMenuLook(menu);
    menu->setMinimumWidth(kRuleTargetFieldWidth);
    menu->setMaximumHeight(kRuleTargetListHeight);
    for (const QString &name : ruleTargetNames()) {
        QAction *entry = menu->addAction(name);
        entry->setCheckable(true);
        // Exact comparison: only an entry whose name equals the field's text is checked.
        entry->setChecked(name == m_target->text());
        connect(entry, &QAction::triggered, this, [this, name] {
            m_target->setText(name);
            // Focus goes back to the editor, so Enter can submit right after a choice.
            m_target->editor()->setFocus();
        });
    }
    // Right under the outline (not under the error line).
    const QWidget *box = m_target->editor()->parentWidget();
    // The editor's parent is the outlined box, whose bottom left corner is where the menu opens.
    menu->popup(box->mapToGlobal(QPoint(0, box->height())));
}

std::optional<Rule> AddOrEditRuleDialog::ruleOf(const QVariant &result)
{
    // A value that is not a list, such as a dismissal's empty one, converts to an empty list and
    // so gives no rule.
    const QStringList parts = result.toStringList();
    if (parts.size() != 2)
        return std::nullopt;
    return Rule{parts[0], parts[1]};
}

} // namespace ovra::ui
