/*
 * Provides an outlined multi-line text field and the dialogs built on it. FormTextField wraps a
 * QPlainTextEdit inside a padded box and paints the rounded outline and floating label itself on
 * the parent. It grows by counted lines, checks input through an optional validator, and can hold
 * a suffix and a trailing widget. InputDialog, AddDialog and OptionsDialog each build their
 * content and buttons in a Parts step before the CommonDialog base is constructed, then connect
 * the buttons, Enter and radio changes to close with a RouteResult. showInputDialog and
 * showOptionsDialog are coroutines that show a dialog and await its result.
 */
#include "ui/widgets/input.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {
// Padding inside the outlined box around the text. Also the error line's side margin, so the
// message lines up with the text.
constexpr int kFieldPaddingH = 16;
constexpr int kFieldPaddingV = 14;
} // namespace

FormTextField::FormTextField(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_box(new QWidget(this))
    , m_edit(new QPlainTextEdit(this))
    , m_error(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    // Room above for the floating label, which sits on the outline.
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(4);
    QWidget *box = m_box;
    box->setObjectName(QStringLiteral("fieldBox"));
    // Box resizes must re-place the trailing widget, which is not in the row layout.
    box->installEventFilter(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(kFieldPaddingH, kFieldPaddingV, kFieldPaddingH, kFieldPaddingV);
    row->setSpacing(8);
    m_edit->setFrameShape(QFrame::NoFrame);
    // Without horizontal scrolling the text wraps at the viewport width, which is what fitHeight's
    // line count assumes.
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves focus instead of inserting a tab character.
    m_edit->setTabChangesFocus(true);
    m_edit->setPlaceholderText(m_options.hintText);
    m_edit->setPlainText(m_options.value);
    // Transparent so that nothing covers the painted outline. A zero document margin keeps the
    // height from fitHeight's arithmetic exact.
    m_edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    m_edit->document()->setDocumentMargin(0);
    // Key presses, resizes and focus changes of the editor are handled in eventFilter.
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    if (!m_options.suffixText.isEmpty()) {
        m_suffix = new QLabel(m_options.suffixText, box);
        m_suffix->setTextFormat(Qt::PlainText);
        row->addWidget(m_suffix, 0, Qt::AlignVCenter);
    }
    column->addWidget(box);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setContentsMargins(kFieldPaddingH, 0, kFieldPaddingH, 0);
    // Hidden until showError receives a message. errorText and paintEvent both go by this
    // visibility.
    m_error->hide();
    column->addWidget(m_error);

    // Fonts change line spacing, so the height is refitted whenever the theme is applied.
    const auto applyTheme = [this] {
        const SchemeColors &c = schemeColorsOf(this);
        theme().bodyLarge().withColor(&SchemeColors::onSurface).applyTo(m_edit);
        if (m_suffix)
            theme().bodyLarge().withColor(&SchemeColors::onSurfaceVariant).applyTo(m_suffix);
        theme().bodySmall().withColor(&SchemeColors::error).applyTo(m_error);
        fitHeight();
        update();
    };
    applyTheme();
    connect(&theme(), &Theme::changed, this, applyTheme);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        fitHeight();
        // Validation starts with the first edit and follows every later one.
        if (m_edit->hasFocus() || m_interacted) {
            m_interacted = true;
            // With no validator, any shown error is cleared.
            showError(m_options.validator ? m_options.validator(text()) : std::nullopt);
        }
        emit textEdited();
    });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString FormTextField::text() const
{
    return m_edit->toPlainText();
}

void FormTextField::setText(const QString &text)
{
    m_edit->setPlainText(text);
}

bool FormTextField::validate()
{
    // Unlike the edit path, this shows the error even before any interaction. With no validator it
    // always answers true.
    const auto error = m_options.validator ? m_options.validator(text()) : std::nullopt;
    showError(error);
    return !error;
}

void FormTextField::setTrailing(QWidget *widget)
{
    // The previous trailing widget is deleted, so the field owns whatever it is given. Passing
    // null just removes the current one.
    delete m_trailing;
    m_trailing = widget;
    // The right padding becomes the widget's width plus 4, so text does not run under it. A
    // 32-wide button gives a 36 margin.
    const int room = widget ? widget->sizeHint().width() + 4 : 0;
    m_box->layout()->setContentsMargins(kFieldPaddingH, kFieldPaddingV,
                                        widget ? room : kFieldPaddingH, kFieldPaddingV);
    if (widget) {
        widget->setParent(m_box);
        widget->show();
    }
    placeTrailing();
}

QSize FormTextField::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // A field of fixed width wraps its message at that width, not at the width it would like.
    if (minimumWidth() == maximumWidth() && layout()->hasHeightForWidth())
        hint.setHeight(std::max(hint.height(), layout()->totalHeightForWidth(minimumWidth())));
    return hint;
}

void FormTextField::placeTrailing()
{
    if (!m_trailing)
        return;
    // Laid over the box rather than in its row, so a button taller than a line of text
    // neither stretches the field nor sits off its centre.
    const QSize size = m_trailing->sizeHint();
    // Sits 4 pixels from the box's right edge, centred vertically.
    m_trailing->setGeometry(m_box->width() - size.width() - 4,
                            (m_box->height() - size.height()) / 2, size.width(), size.height());
}

QString FormTextField::errorText() const
{
    // While the error is hidden this answers empty, even if the label still holds old text.
    return m_error->isHidden() ? QString() : m_error->text();
}

void FormTextField::showError(const std::optional<QString> &error)
{
    m_error->setText(error.value_or(QString()));
    // Only a nullopt hides the line. An empty string keeps it visible, and then the outline is
    // painted in the error colour.
    m_error->setVisible(error.has_value());
    update();
}

void FormTextField::fitHeight()
{
    // Grows with its lines, from the minimum up to the maximum, then scrolls.
    const QFontMetrics metrics(m_edit->font());
    int lines = 0;
    // The value is at least 1 so the division below cannot be by zero before the viewport has a
    // width.
    const int width = std::max(1, m_edit->viewport()->width());
    for (QTextBlock block = m_edit->document()->begin(); block.isValid(); block = block.next()) {
        const int advance = metrics.horizontalAdvance(block.text());
        // This is a ceiling division per paragraph. An advance of 250 at width 100 gives (250 +
        // 99) / 100 = 3 lines, and an empty paragraph still counts as 1.
        lines += std::max(1, (advance + width - 1) / width);
    }
    // The upper bound is raised to at least minLines so clamp's range stays valid. With 1 to 5 and
    // 7 counted lines the result is 5, and the rest scrolls.
    lines = std::clamp(lines, m_options.minLines, std::max(m_options.minLines, m_options.maxLines));
    // Four pixels of slack are added beyond the lines.
    m_edit->setFixedHeight(lines * metrics.lineSpacing() + 4);
    updateGeometry();
}

bool FormTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter without Shift submits and is swallowed, so no newline is inserted. Shift+Enter, or
        // any Enter when submitOnEnter is off, reaches the editor as a newline.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            m_options.submitOnEnter && !(key->modifiers() & Qt::ShiftModifier)) {
            emit submitted();
            return true;
        }
        // Only keys that change text count as interaction. Arrows and other navigation do not
        // start validation.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || !key->text().isEmpty() ||
            key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            m_interacted = true;
    }
    if (watched == m_edit && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { fitHeight(); });
    if (watched == m_box && event->type() == QEvent::Resize)
        placeTrailing();
    // A focus change switches the outline and label colours, which the parent paints.
    if (watched == m_edit &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // Events are observed but never consumed here, apart from the Enter submit above.
    return QWidget::eventFilter(watched, event);
}

void FormTextField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SchemeColors &c = schemeColorsOf(this);
    const QWidget *box = m_box;
    const bool error = !m_error->isHidden();
    const bool focused = m_edit->hasFocus();
    // The error colour wins over focus, and focus wins over the idle outline.
    const QColor line = error ? c.error : focused ? c.primary : c.outline;
    // The outline follows the box's geometry in this widget's coordinates, inset half a pixel to
    // keep the stroke crisp.
    const QRectF frame = QRectF(box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, 4, 4);
    // The floating label interrupts the top edge of the outline.
    const bool hasLabel = !m_options.labelText.isEmpty();
    QRectF labelRect;
    QFont labelFont = theme().bodySmall().font;
    if (hasLabel) {
        const QFontMetricsF metrics(labelFont);
        // The label starts 12 pixels into the frame, centred on its top edge, and is 8 pixels
        // wider than its text.
        labelRect = QRectF(frame.left() + 12, frame.top() - metrics.height() / 2,
                           metrics.horizontalAdvance(m_options.labelText) + 8, metrics.height());
        p.save();
        QPainterPath cut;
        cut.addRect(QRectF(rect()));
        QPainterPath gap;
        gap.addRect(labelRect);
        // Clipping out the label rectangle leaves a gap in the top edge where the label sits.
        p.setClipPath(cut.subtracted(gap));
        p.setPen(QPen(line, focused || error ? 2.0 : 1.0));
        p.drawPath(outline);
        p.restore();
        p.setFont(labelFont);
        p.setPen(error ? c.error : focused ? c.primary : c.onSurfaceVariant);
        p.drawText(labelRect, Qt::AlignCenter, m_options.labelText);
    } else {
        p.setPen(QPen(line, focused || error ? 2.0 : 1.0));
        p.drawPath(outline);
    }
}

// ---------------------------------------------------------------------------------------------

struct InputDialog::Parts
{
    QWidget *content = nullptr;
    FormTextField *field = nullptr;
    TextButton *reset = nullptr;
    TextButton *submit = nullptr;
    QList<QWidget *> actions;

    // The content and actions must exist before the CommonDialog base is built, so they are made
    // here and passed through the delegating constructor.
    static Parts make(const Options &o)
    {
        Parts parts;
        parts.content = new QWidget;
        auto *column = new QVBoxLayout(parts.content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        FormTextField::Options field;
        field.value = o.value;
        field.labelText = o.labelText.value_or(QString());
        field.hintText = o.hintText.value_or(QString());
        field.suffixText = o.suffixText.value_or(QString());
        // The field grows from one to five lines, then scrolls.
        field.minLines = 1;
        field.maxLines = 5;
        field.validator = o.validator;
        parts.field = new FormTextField(field, parts.content);
        column->addWidget(parts.field);
        // The reset button is decided once, from the initial text.
        if (o.resetValue && o.value != *o.resetValue) {
            parts.reset = new TextButton(&AppLocalizations::reset);
            parts.actions.push_back(parts.reset);
            auto *gap = new QWidget;
            gap->setFixedWidth(4);
            parts.actions.push_back(gap);
        }
        parts.submit = new TextButton(&AppLocalizations::submit);
        parts.actions.push_back(parts.submit);
        return parts;
    }
};

InputDialog::InputDialog(Options options, QWidget *parent)
    : InputDialog(options, Parts::make(options), parent)
{}

InputDialog::InputDialog(const Options &options, const Parts &parts, QWidget *parent)
    : CommonDialog(options.title, parts.content, parts.actions, std::nullopt, parent)
    , m_options(options)
    , m_field(parts.field)
    , m_reset(parts.reset)
    , m_submit(parts.submit)
{
    // The button and the field's Enter both go through handleUpdate, so both are validated.
    connect(parts.submit, &QAbstractButton::clicked, this, &InputDialog::handleUpdate);
    if (parts.reset)
        connect(parts.reset, &QAbstractButton::clicked, this, &InputDialog::handleReset);
    connect(m_field, &FormTextField::submitted, this, &InputDialog::handleUpdate);
}

void InputDialog::handleUpdate()
{
    // Invalid text keeps the dialog open with the error shown.
    if (!m_field->validate())
        return;
    // Untrimmed, as typed.
    close(RouteResult::of(QVariant(m_field->text())));
}

void InputDialog::handleReset()
{
    // This guard matters only in theory, since the reset button exists only when resetValue is
    // set.
    if (m_options.resetValue)
        close(RouteResult::of(QVariant(*m_options.resetValue)));
}

// ---------------------------------------------------------------------------------------------

namespace {

// The field's own validator runs first. Empty text then fails with the field-specific tip, even
// when no own validator is given.
Validator addValidator(Validator own, QString word)
{
    return [own = std::move(own),
            word = std::move(word)](const QString &text) -> std::optional<QString> {
        // The field's own validator sees every text first, the empty one included.
        if (own) {
            if (auto error = own(text))
                return error;
        }
        if (!text.isEmpty())
            return std::nullopt;
        return appLocalizations.emptyTip(word);
    };
}

} // namespace

struct AddDialog::Parts
{
    QWidget *content = nullptr;
    FormTextField *key = nullptr;
    FormTextField *value = nullptr;
    TextButton *confirm = nullptr;

    static Parts make(const std::optional<Field> &keyField, const Field &valueField)
    {
        Parts parts;
        parts.content = new QWidget;
        auto *column = new QVBoxLayout(parts.content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        if (keyField) {
            FormTextField::Options o;
            o.value = keyField->value;
            o.labelText = keyField->label;
            o.minLines = 1;
            o.maxLines = 3;
            // Only the value field's submitted signal is connected, so Enter in the key field does
            // not submit.
            o.submitOnEnter = false;
            o.validator = addValidator(keyField->validator, appLocalizations.key());
            parts.key = new FormTextField(o, parts.content);
            column->addWidget(parts.key);
        }
        FormTextField::Options o;
        o.value = valueField.value;
        o.labelText = valueField.label;
        o.minLines = 1;
        o.maxLines = 3;
        o.validator = addValidator(valueField.validator, appLocalizations.value());
        parts.value = new FormTextField(o, parts.content);
        column->addWidget(parts.value);
        parts.confirm = new TextButton(&AppLocalizations::confirm);
        return parts;
    }
};

AddDialog::AddDialog(const QString &title, std::optional<Field> keyField, Field valueField,
                     QWidget *parent)
    : AddDialog(title, Parts::make(keyField, valueField), parent)
{}

AddDialog::AddDialog(const QString &title, const Parts &parts, QWidget *parent)
    : CommonDialog(title, parts.content, {parts.confirm}, std::nullopt, parent)
    , m_key(parts.key)
    , m_value(parts.value)
    , m_confirm(parts.confirm)
{
    connect(parts.confirm, &QAbstractButton::clicked, this, &AddDialog::submit);
    connect(m_value, &FormTextField::submitted, this, &AddDialog::submit);
}

void AddDialog::submit()
{
    // Both fields are validated before the check, so both errors can appear at once.
    const bool keyValid = m_key ? m_key->validate() : true;
    const bool valueValid = m_value->validate();
    if (!keyValid || !valueValid)
        return;
    // Without a key the result is the value string alone. With a key it is a two-element list that
    // entryOf reads.
    if (!m_key) {
        close(RouteResult::of(QVariant(m_value->text())));
        return;
    }
    close(RouteResult::of(QVariant(QVariantList{m_key->text(), m_value->text()})));
}

std::pair<QString, QString> AddDialog::entryOf(const QVariant &result)
{
    const QVariantList list = result.toList();
    // Any result that is not exactly two elements gives a pair of empty strings.
    if (list.size() != 2)
        return {};
    return {list[0].toString(), list[1].toString()};
}

// ---------------------------------------------------------------------------------------------

struct OptionsDialog::Parts
{
    QWidget *content = nullptr;
    QList<ListItem *> rows;
    RadioGroup *group = nullptr;
    ListItem *current = nullptr;
};

namespace {

OptionsDialog::Parts makeOptionsParts(const QVariantList &options, const QVariant &value,
                                      const std::function<QString(const QVariant &)> &textBuilder)
{
    OptionsDialog::Parts parts;
    parts.content = new QWidget;
    // The group starts at the current value, so the matching row shows as selected.
    parts.group = new RadioGroup(value, {}, parts.content);
    auto *column = new QVBoxLayout(parts.content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const QVariant &option : options) {
        ListItemOptions row;
        row.title = listTitle(textBuilder ? textBuilder(option) : option.toString());
        row.padding = QMargins(12, 0, 16, 0);
        row.horizontalTitleGap = 8;
        row.minVerticalPadding = 12;
        RadioAction action;
        action.value = option;
        action.group = parts.group;
        auto *item = new ListItem(row, action, parts.content);
        column->addWidget(item);
        parts.rows.push_back(item);
        // Only the first option equal to the value becomes current, and that is the row
        // scrollToCurrent brings into view.
        if (!parts.current && option == value)
            parts.current = item;
    }
    return parts;
}

} // namespace

OptionsDialog::OptionsDialog(const QString &title, QVariantList options, QVariant value,
                             std::function<QString(const QVariant &)> textBuilder, QWidget *parent)
    : OptionsDialog(title, makeOptionsParts(options, value, textBuilder), parent)
{}

// The dialog has no buttons: choosing a row is the answer.
OptionsDialog::OptionsDialog(const QString &title, const Parts &parts, QWidget *parent)
    : CommonDialog(title, parts.content, {}, QMargins(8, 16, 8, 16), parent)
    , m_rows(parts.rows)
    , m_group(parts.group)
    , m_current(parts.current)
{
    // A row's tap closes with its option; the radio's change with the new group value, or
    // with "none" when the chosen radio was toggled off.
    for (ListItem *row : m_rows) {
        // Every row from makeOptionsParts carries a RadioAction, so std::get finds one here.
        const auto &action = std::get<RadioAction>(row->action());
        const QVariant option = action.value;
        // A tap closes even on the already-selected row, where the group value would not change.
        const_cast<RadioAction &>(action).onTap = [this, option] {
            close(RouteResult::of(option));
        };
    }
    connect(m_group, &RadioGroup::valueChanged, this, [this] {
        const auto v = m_group->value();
        close(v ? RouteResult::of(*v) : RouteResult::none());
    });
}

void OptionsDialog::showEvent(QShowEvent *event)
{
    CommonDialog::showEvent(event);
    // After the layout of the first frame.
    QTimer::singleShot(0, this, [this] { scrollToCurrent(); });
}

void OptionsDialog::scrollToCurrent()
{
    if (!m_current || !contentBox())
        return;
    QScrollBar *bar = contentBox()->verticalScrollBar();
    // The row's offset within the scrolled content is clamped to the bar's range. A row at 600
    // with a maximum of 400 scrolls to 400.
    const QPoint at = m_current->mapTo(contentBox()->widget(), QPoint(0, 0));
    bar->setValue(std::clamp(at.y(), bar->minimum(), bar->maximum()));
}

// ---------------------------------------------------------------------------------------------

QCoro::Task<DialogResult<QString>> showInputDialog(QWidget *context, InputDialog::Options options)
{
    auto *dialog = new InputDialog(std::move(options));
    auto shown = showCommonDialogAsync(context, dialog);
    const RouteResult result = co_await shown;
    // The route result is converted to the string that handleUpdate or handleReset closed with.
    co_return resultAs<QString>(result);
}

QCoro::Task<DialogResult<QVariant>>
showOptionsDialog(QWidget *context, QString title, QVariantList options, QVariant value,
                  std::function<QString(const QVariant &)> textBuilder)
{
    auto *dialog =
        new OptionsDialog(title, std::move(options), std::move(value), std::move(textBuilder));
    auto shown = showCommonDialogAsync(context, dialog);
    const RouteResult result = co_await shown;
    // Passed on unconverted, as the chosen QVariant or none.
    co_return result;
}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_input.cpp"
