#pragma once

#include <exception>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "model/enums.h"

// The code editor page without its view: the title and text it was opened with, whether either
// differs now (the save button), and the two imports: a URL's text and a file's text.

namespace ovra {

class EditorViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)

public:
    // The name field takes at most this many characters.
    static constexpr int kTitleMaxLength = 20;

    EditorViewModel(QString title, QString text, QObject *parent = nullptr);

    const QString &givenTitle() const { return m_givenTitle; }
    const QString &givenText() const { return m_givenText; }

    // The name as typed, cut to the limit.
    static QString limitTitle(const QString &title);
    void setTitle(const QString &title);
    QString title() const { return m_title; }
    // The view tells whether its text differs from the given one.
    void setTextDiffers(bool differs);
    bool canSave() const { return m_titleDiffers || m_textDiffers; }

    // The URL dialog's check: empty, or not an http, https or ftp address (lower case only).
    static std::optional<QString> validateImportUrl(const QString &text);
    // The text at the URL; none when the fetch fails (no answer, an error status, too large).
    static QCoro::Task<std::optional<QString>> fetchUrlText(QString url);
    // A file's bytes as text, or the reason it is refused: not UTF-8, or over the size cap.
    static std::variant<QString, QString> decodeFileText(const QByteArray &bytes);
    // Files larger than this are refused before they are read.
    static qint64 fileImportMaxBytes();
    // What to tell when picking the file failed: a refused file in the user's language, any
    // other failure by its own text.
    static QString pickRefusal(const std::exception_ptr &error);

signals:
    void canSaveChanged();

private:
    void update(bool titleDiffers, bool textDiffers);

    QString m_givenTitle;
    QString m_givenText;
    QString m_title;
    bool m_titleDiffers = false;
    bool m_textDiffers = false;
};

} // namespace ovra
