/*
 * Builds the whole interface shown after a failed start as one top-aligned column: a bold title, a
 * message chosen by whether the settings were reset, the start-up log's path, and the error text
 * in a read-only editor. The accessors read back what each part currently shows.
 */
#include "ui/shell/boot_failure_window.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "services/boot_log.h"

namespace ovra {
namespace {

// Each label made here is wrapped and mouse-selectable, so its text can be copied.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Error texts come from exceptions and files: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

BootFailureWindow::BootFailureWindow(const QString &errorText, bool settingsReset, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Ovra"));
    // Closing the window deletes it, and the boot's connection to its destruction then ends the
    // event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(560, 400);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignTop);

    m_title = plainLabel(kTitle, this);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(20);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    layout->addWidget(m_title);

    // With the settings reset, the message asks for a restart; otherwise it asks the user to
    // contact support.
    m_message = plainLabel(settingsReset ? kResetText : kSupportText, this);
    layout->addWidget(m_message);

    m_log = plainLabel(QStringLiteral("Log / 日志: ") + bootLogPath(), this);
    layout->addWidget(m_log);

    m_error = new QPlainTextEdit(this);
    m_error->setReadOnly(true);
    m_error->setPlainText(errorText);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Stretch factor 1 gives the error box all remaining height.
    layout->addWidget(m_error, 1);
}

QString BootFailureWindow::titleText() const
{
    return m_title->text();
}

QString BootFailureWindow::messageText() const
{
    return m_message->text();
}

QString BootFailureWindow::logText() const
{
    return m_log->text();
}

QString BootFailureWindow::errorText() const
{
    return m_error->toPlainText();
}

} // namespace ovra
