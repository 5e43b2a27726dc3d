/*
 * Builds the port dialog and the chevron button that opens its extra fields. Parts::make creates
 * the widgets first, so that the private constructor can pass the content and action row to
 * CommonDialog's constructor and then keep pointers to them. The public constructor goes through a
 * model-only one because Parts needs the model. Each field validates by writing its text into the
 * model and returning the model's error for that field. The model's expanded flag drives
 * showExpanded, which animates the extra block's maximumHeight.
 */
#include "ui/settings/port_dialog.h"

#include <QEasingCurve>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "common/async.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/effect.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/input.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {
constexpr int kExpandMs = 200;
}

ExpandToggle::ExpandToggle(QWidget *parent)
    : RoundIconButton(24, 8, parent)
    , m_chevron(new CommonExpandIcon(false, this))
{
    // Runs once now and again on every theme change, so the chevron keeps the current
    // onSurfaceVariant colour.
    const auto recolor = [this] { m_chevron->setColor(theme().colors().onSurfaceVariant); };
    recolor();
    connect(&theme(), &Theme::changed, this, recolor);
    // Named for the action a press would take: "expand" while collapsed, "shrink" while expanded.
    setAccessibleName(appLocalizations.byName(QStringLiteral("expand")));
}

bool ExpandToggle::isExpanded() const
{
    return m_chevron->isExpanded();
}

void ExpandToggle::setExpanded(bool expanded)
{
    m_chevron->setExpanded(expanded);
    setAccessibleName(appLocalizations.byName(expanded ? QStringLiteral("shrink")
                                                       : QStringLiteral("expand")));
}

void ExpandToggle::resizeEvent(QResizeEvent *event)
{
    RoundIconButton::resizeEvent(event);
    // Centred at its size hint; a 40 by 40 button with a 24 by 24 chevron puts it at (8, 8).
    const QSize side = m_chevron->sizeHint();
    m_chevron->setGeometry(QRect(QPoint((width() - side.width()) / 2,
                                        (height() - side.height()) / 2),
                                 side));
}

struct PortDialog::Parts
{
    QWidget *content = nullptr;
    std::array<FormTextField *, kPortFieldCount> fields{};
    QWidget *extra = nullptr;
    ExpandToggle *toggle = nullptr;
    TextButton *reset = nullptr;
    TextButton *submit = nullptr;
    QList<QWidget *> actions;

    static Parts make(PortDialogModel *model)
    {
        Parts parts;
        parts.content = new QWidget;
        auto *column = new QVBoxLayout(parts.content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        parts.extra = new QWidget;
        auto *extraColumn = new QVBoxLayout(parts.extra);
        extraColumn->setContentsMargins(0, 0, 0, 0);
        extraColumn->setSpacing(16);
        // Index i is cast to PortField; the mixed port goes into the always-visible column and
        // every other field goes into the extra block.
        for (int i = 0; i < kPortFieldCount; ++i) {
            const PortField which = PortField(i);
            FormTextField::Options o;
            o.value = model->text(which);
            o.labelText = portFieldLabel(which);
            // Typing keeps the model current, because each validation first stores the text and
            // then asks the model for that field's error.
            o.validator = [model, which](const QString &text) {
                model->setText(which, text);
                return model->error(which);
            };
            auto *field = new FormTextField(o);
            parts.fields[std::size_t(i)] = field;
            if (which == PortField::mixedPort)
                column->addWidget(field);
            else
                extraColumn->addWidget(field);
        }
        // The extra block sits under the mixed port in the same column, so hiding it leaves a
        // one-field form.
        column->addWidget(parts.extra);
        parts.toggle = new ExpandToggle;
        parts.reset = new TextButton(&AppLocalizations::reset);
        parts.submit = new TextButton(&AppLocalizations::submit);
        auto *spring = new QWidget;
        spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *gap = new QWidget;
        gap->setFixedWidth(4);
        // Toggle on the left; the expanding spring pushes Reset and Submit to the right, with a 4
        // px gap between them.
        parts.actions = {parts.toggle, spring, parts.reset, gap, parts.submit};
        return parts;
    }
};

PortDialog::PortDialog(const ViewModelContext &state, QWidget *parent)
    : PortDialog(new PortDialogModel(state), parent)
{}

// The model is created in the public constructor without a parent and gets one only in the body
// below.
PortDialog::PortDialog(PortDialogModel *model, QWidget *parent)
    : PortDialog(model, Parts::make(model), parent)
{}

PortDialog::PortDialog(PortDialogModel *model, const Parts &parts, QWidget *parent)
    : CommonDialog(&AppLocalizations::port, parts.content, parts.actions, std::nullopt, parent)
    , m_model(model)
    , m_fields(parts.fields)
    , m_extra(parts.extra)
    , m_toggle(parts.toggle)
    , m_reset(parts.reset)
    , m_submit(parts.submit)
{
    // Ties the model's lifetime to the dialog.
    m_model->setParent(this);
    // Starts collapsed without an animation; showExpanded is not called until the flag changes.
    m_extra->hide();
    m_toggle->setExpanded(false);
    // The toggle only flips the model's flag; the widgets follow through expandedChanged, so any
    // change of the flag animates the same way.
    connect(m_toggle, &QAbstractButton::clicked, this,
            [this] { m_model->setExpanded(!m_model->expanded()); });
    connect(m_model, &PortDialogModel::expandedChanged, this, [this] { showExpanded(true); });
    connect(m_model, &PortDialogModel::closeRequested, this,
            [this] { close(RouteResult::none()); });
    connect(m_submit, &QAbstractButton::clicked, this, &PortDialog::submit);
    connect(m_reset, &QAbstractButton::clicked, this, [this] { runReset(); });
    // Enter in any field submits the whole form, not just that field.
    for (FormTextField *field : m_fields)
        connect(field, &FormTextField::submitted, this, &PortDialog::submit);
}

void PortDialog::runReset()
{
    // The model outlives the question only with the dialog; the confirmed write does not need
    // either of them (it goes through the notifier).
    runDetached(m_model->reset(), QStringLiteral("port reset"));
}

bool PortDialog::extraFieldsShown() const
{
    // A block that is visible but capped at maximum height 0 counts as not shown.
    return m_extra && !m_extra->isHidden() && m_extra->maximumHeight() > 0;
}

void PortDialog::showExpanded(bool animate)
{
    m_toggle->setExpanded(m_model->expanded());
    // Created once and reused; the finished handler reads the flag when the run ends, so a toggle
    // in mid-run still settles in the right state.
    if (!m_animation) {
        m_animation = new QPropertyAnimation(m_extra, "maximumHeight", this);
        m_animation->setDuration(kExpandMs);
        m_animation->setEasingCurve(QEasingCurve::OutQuad);
        connect(m_animation, &QPropertyAnimation::finished, this, [this] {
            // Closing ends hidden. Opening ends with the cap lifted, so later growth of the fields
            // is not clipped at the height measured at the start.
            if (!m_model->expanded())
                m_extra->hide();
            else
                m_extra->setMaximumHeight(QWIDGETSIZE_MAX);
        });
    }
    // Stopping first lets a toggle during a run start over; a close then begins from the current
    // height.
    m_animation->stop();
    // Measured from sizeHint, which the maximumHeight cap does not limit.
    const int full = m_extra->sizeHint().height();
    if (m_model->expanded()) {
        // Opening with animation starts from 0, so the block does not flash at full height before
        // the first frame; without animation the cap is lifted at once.
        m_extra->setMaximumHeight(animate ? 0 : QWIDGETSIZE_MAX);
        m_extra->show();
        if (animate) {
            m_animation->setStartValue(0);
            m_animation->setEndValue(full);
            m_animation->start();
        }
    } else if (animate && m_extra->isVisible()) {
        m_animation->setStartValue(m_extra->height());
        m_animation->setEndValue(0);
        m_animation->start();
    } else {
        m_extra->hide();
    }
}

void PortDialog::submit()
{
    // Every field's text is copied in, hidden ones included, so the model checks all five against
    // what is on screen.
    for (int i = 0; i < kPortFieldCount; ++i)
        m_model->setText(PortField(i), m_fields[std::size_t(i)]->text());
    // A true result ends here; only a failed submit goes on to mark the fields.
    if (m_model->submit())
        return;
    // Show the messages of every field on display (the extra ones when a hidden one failed).
    for (int i = 0; i < kPortFieldCount; ++i)
        if (i == 0 || m_model->expanded())
            m_fields[std::size_t(i)]->validate();
}

QCoro::Task<void> showPortDialog(QWidget *context, const ViewModelContext &state)
{
    // The coroutine resumes when the dialog closes.
    auto *dialog = new PortDialog(state);
    co_await showCommonDialogAsync(context, dialog);
}

} // namespace ovra::ui
