/*
 * Keeps the editor page's save state and the checks and conversions behind its two imports. The
 * title is stored cut to the limit and compared with the given title, and the view reports whether
 * its text differs. update emits canSaveChanged only when the OR of both flags flips. The import
 * helpers are static and stateless: a failed fetch becomes none, and decodeFileText returns text
 * in index 0 or a refusal message in index 1.
 */
#include "viewmodel/editor/editor_view_model.h"

#include <QStringDecoder>

#include "common/app_log.h"
#include "common/exception_text.h"
#include "common/string_ext.h"
#include "l10n/app_localizations.h"
#include "services/picker.h"
#include "services/request.h"

namespace ovra {

EditorViewModel::EditorViewModel(QString title, QString text, QObject *parent)
    : QObject(parent)
    , m_givenTitle(std::move(title))
    , m_givenText(std::move(text))
    , m_title(m_givenTitle)
{
}

QString EditorViewModel::limitTitle(const QString &title)
{
    if (title.size() <= kTitleMaxLength)
        return title;
    // Never split a surrogate pair at the cut.
    int cut = kTitleMaxLength;
    // The limit counts UTF-16 units. If unit 19 of a longer title is a high surrogate, the cut
    // keeps 19 units rather than half of the pair.
    if (title.at(cut - 1).isHighSurrogate())
        --cut;
    return title.left(cut);
}

void EditorViewModel::setTitle(const QString &title)
{
    m_title = limitTitle(title);
    // The cut title is the one compared, so text typed past the limit cannot change canSave.
    update(m_title != m_givenTitle, m_textDiffers);
}

void EditorViewModel::setTextDiffers(bool differs)
{
    update(m_titleDiffers, differs);
}

void EditorViewModel::update(bool titleDiffers, bool textDiffers)
{
    const bool before = canSave();
    m_titleDiffers = titleDiffers;
    m_textDiffers = textDiffers;
    // Emits only when canSave flips, not on every keystroke.
    if (canSave() != before)
        emit canSaveChanged();
}

std::optional<QString> EditorViewModel::validateImportUrl(const QString &text)
{
    const auto &l = appLocalizations;
    if (text.isEmpty())
        return l.emptyTip(l.value());
    if (!StringExtension::isUrl(text))
        return l.urlTip(l.value());
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> EditorViewModel::fetchUrlText(QString url)
{
    try {
        Request::TextResponse response = co_await request().getTextResponseForUrl(url);
        // Only std::exception is caught here; any other exception reaches the awaiting caller.
        co_return std::move(response.text);
    } catch (const std::exception &) {
        // A failed fetch leaves the text as it is; the log keeps why.
        appLog(AppLogLevel::warning, QStringLiteral("import from URL failed: ") +
                                         exceptionText(std::current_exception()));
    }
    co_return std::nullopt;
}

std::variant<QString, QString> EditorViewModel::decodeFileText(const QByteArray &bytes)
{
    // Size is checked before decoding. The shift by 20 gives whole MiB, rounded down, for the
    // message.
    if (bytes.size() > fileImportMaxBytes())
        return std::variant<QString, QString>(
            std::in_place_index<1>,
            appLocalizations.fileTooLarge(int(fileImportMaxBytes() >> 20)));
    // Stateless decodes the whole buffer in one call, and hasError reports any invalid UTF-8
    // sequence.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::variant<QString, QString>(std::in_place_index<1>,
                                              appLocalizations.fileNotUtf8());
    // Both alternatives are QString, so in_place_index is the only way to pick text (0) over
    // refusal (1).
    return std::variant<QString, QString>(std::in_place_index<0>, std::move(text));
}

qint64 EditorViewModel::fileImportMaxBytes()
{
    return kDownloadMaxBytes;
}

QString EditorViewModel::pickRefusal(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const PickerError &refused) {
        if (refused.kind == PickerError::Kind::tooLarge)
            return appLocalizations.fileTooLarge(int(refused.maxBytes >> 20));
        return appLocalizations.fileCannotRead(refused.fileName, refused.reason);
    } catch (...) {
        return exceptionText(std::current_exception());
    }
}

} // namespace ovra
