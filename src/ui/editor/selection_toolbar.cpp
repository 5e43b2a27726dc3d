/*
 * Shows a floating row of edit actions over a host widget. build fills it from the editor's
 * current selection, and place positions it around an anchor point. The constructor builds once
 * and schedules its own deletion when no button came out. Otherwise it rebuilds on every text or
 * selection change of the editor and watches all application events through a filter. Every way
 * out is a deleteLater: a pressed button, a mouse press outside, Escape, or an edit made with
 * nothing selected after the first paint. A holder therefore sees it vanish through a guarded
 * pointer.
 */
#include "ui/editor/selection_toolbar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "l10n/app_localizations.h"
#include "ui/editor/code_editor.h"
#include "ui/widgets/filled_button.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

SelectionToolbar::SelectionToolbar(CodeEditor *editor, QWidget *host, QPoint anchor)
    : QWidget(host)
    , m_editor(editor)
    , m_anchor(anchor)
{
    setObjectName(QStringLiteral("selectionToolbar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    build();
    if (entries().isEmpty()) {
        // Nothing to offer: no toolbar at all.
        QTimer::singleShot(0, this, &QObject::deleteLater);
        return;
    }
    connect(editor, &QsciScintilla::textChanged, this, [this] {
        // A change of the text while nothing is selected takes the toolbar away.
        if (m_drawn && m_editor && !m_editor->hasSelectedText())
            deleteLater();
        else
            build();
    });
    connect(editor, &QsciScintilla::selectionChanged, this, &SelectionToolbar::build);
    // An application-wide filter lets mouse presses and Escape anywhere in the application reach
    // eventFilter.
    qApp->installEventFilter(this);
    place();
    show();
    raise();
}

QStringList SelectionToolbar::entries() const
{
    QStringList out;
    // Hidden buttons are not offered, so entries and press agree on which labels exist.
    for (FilledButton *button : findChildren<FilledButton *>())
        if (!button->isHidden())
            out << button->text();
    return out;
}

bool SelectionToolbar::press(const QString &label)
{
    for (FilledButton *button : findChildren<FilledButton *>())
        if (!button->isHidden() && button->text() == label) {
            button->click();
            return true;
        }
    return false;
}

void SelectionToolbar::build()
{
    CodeEditor *editor = m_editor;
    if (!editor)
        return;
    auto *row = static_cast<QHBoxLayout *>(layout());
    // The previous buttons are deleted before new ones are added; a deleted widget also leaves the
    // row layout.
    qDeleteAll(findChildren<FilledButton *>(Qt::FindDirectChildrenOnly));
    const auto &l = appLocalizations;
    const bool selected = editor->hasSelectedText();
    auto add = [this, row](const QString &label, std::function<void(CodeEditor *)> operation) {
        auto *button = new FilledButton(label, FilledButton::Style::text, this);
        // After the operation, the editor gets the focus back, if it still exists. The toolbar
        // closes in either case.
        connect(button, &QAbstractButton::clicked, this, [this, operation] {
            if (CodeEditor *e = m_editor) {
                operation(e);
                e->setFocus();
            }
            deleteLater();
        });
        row->addWidget(button);
    };
    // The order is Copy, Paste, Cut, then Select all, which appears only when part of the text is
    // selected.
    if (selected)
        add(l.copy(), [](CodeEditor *e) { e->copy(); });
    add(l.paste(), [](CodeEditor *e) { e->paste(); });
    if (selected)
        add(l.cut(), [](CodeEditor *e) { e->cut(); });
    if (selected && !editor->isAllSelected())
        add(l.selectAll(), [](CodeEditor *e) { e->selectAll(true); });
    adjustSize();
    // During construction the toolbar is not yet visible, so the constructor calls place itself.
    if (isVisible())
        place();
}

void SelectionToolbar::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    adjustSize();
    // The toolbar is centred over the anchor with an 8 pixel gap above it, and flips below the
    // anchor when the top would be negative. For example, anchor (100, 30) and a 200 by 40 toolbar
    // give (0, -18), which flips to y 38. The clamps then keep it inside the host; std::max(0,
    // ...) keeps each range valid when the toolbar is larger than the host.
    QPoint at(m_anchor.x() - width() / 2, m_anchor.y() - height() - 8);
    if (at.y() < 0)
        at.setY(m_anchor.y() + 8);
    at.setX(std::clamp(at.x(), 0, std::max(0, host->width() - width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, host->height() - height())));
    move(at);
}

void SelectionToolbar::paintEvent(QPaintEvent *)
{
    m_drawn = true;
    const SchemeColors &c = theme().colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(shape, c.surfaceContainerHigh);
    p.setPen(QPen(c.outlineVariant, 1));
    p.drawPath(shape);
}

bool SelectionToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Presses on the toolbar or its buttons keep it open. The press is never consumed, so it
        // still reaches the widget that was clicked.
        if (widget && widget != this && !isAncestorOf(widget))
            deleteLater();
    } else if (event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // While the toolbar exists, Escape is swallowed application-wide after closing it.
        deleteLater();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ovra::ui
