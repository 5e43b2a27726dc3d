#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "platform/platform_error.h"

namespace ovra {

struct PickedFile
{
    QString path;
    QString name;
    qint64 size = 0;
    QByteArray bytes;
};

// The chosen file was refused. The message is plain English for the log; the views word it in
// the user's language from the fields.
class PickerError : public PlatformError
{
public:
    enum class Kind { unreadable, tooLarge };

    PickerError(Kind kind, QString fileName, QString reason, qint64 maxBytes);

    Kind kind;
    QString fileName;
    // Why the file could not be read (the system's text); empty for a file too large.
    QString reason;
    qint64 maxBytes;
};

// The platform's open-file dialog for one file of any type. The window layer installs it
// (the layers below draw nothing); it answers the chosen path, or none when cancelled.
using OpenFileDialog = std::function<QCoro::Task<std::optional<QString>>(QString startDir)>;

class Picker
{
public:
    // The dialog starts in the downloads folder; the chosen file comes back with its whole
    // content. None when cancelled or when no dialog is installed. Throws PickerError when
    // the chosen file cannot be read, or when it is larger than `maxBytes` (when given; the
    // file is then not read).
    QCoro::Task<std::optional<PickedFile>> pickerFile(qint64 maxBytes = -1);

    void setDialog(OpenFileDialog dialog) { m_dialog = std::move(dialog); }
    bool hasDialog() const { return bool(m_dialog); }

private:
    OpenFileDialog m_dialog;
};

Picker &picker();

} // namespace ovra
