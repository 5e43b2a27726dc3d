// Windows: saving goes to the profile's Desktop folder (documents when it was redirected away).
// A text is handed to the user's mail program; files are shown selected in Explorer, from where
// the system's own "Share" applies.

#include "platform/user_share.h"

#include <windows.h>

#include <shellapi.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include "platform/platform_error.h"
#include "platform/windows/win_shell.h"

namespace ovra {
namespace {

// Implements sharing on Windows on top of ShellExecuteW. desktopDirectory picks a save folder
// through chooseDesktopDirectory and creates it. shareText builds a mailto: URL with a subject and
// a body and opens it. shareFiles opens Explorer with a file selected. A failed shell call or an
// unusable folder throws PlatformError.
bool isDirectory(const QString &path)
{
    return QFileInfo(path).isDir();
}

void shellOpen(const std::wstring &file, const std::wstring &parameters)
{
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", file.c_str(),
                      parameters.empty() ? nullptr : parameters.c_str(), nullptr, SW_SHOWNORMAL));
    // ShellExecuteW reports failure as a value of 32 or less, cast to its handle type; a larger
    // value means the target was opened.
    if (result <= 32)
        throw PlatformError("the shell could not open the share target");
}

class WindowsUserShare final : public UserShare
{
public:
    QString desktopDirectory() override
    {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString chosen =
            chooseDesktopDirectory(qEnvironmentVariable("USERPROFILE"), documents, &isDirectory);
        // An empty choice, or a folder that cannot be created, fails the call instead of returning
        // a path that cannot be written.
        if (chosen.isEmpty() || !QDir().mkpath(chosen))
            throw PlatformError("no desktop or documents folder");
        return chosen;
    }

    void shareText(const QString &text, const QString &subject) override
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("subject"), subject);
        query.addQueryItem(QStringLiteral("body"), text);
        QUrl mail(QStringLiteral("mailto:"));
        mail.setQuery(query);
        // The URL is fully encoded, so spaces, ampersands and line breaks in the text cannot cut
        // the subject or the body short.
        shellOpen(mail.toString(QUrl::FullyEncoded).toStdWString(), {});
    }

    void shareFiles(const QStringList &paths, const QString &) override
    {
        if (paths.isEmpty())
            return;
        // Explorer receives "/select," followed directly by the quoted native path of the first
        // file, with no space between them.
        shellOpen(L"explorer.exe",
                  L"/select," +
                      win::quoteArgument(QDir::toNativeSeparators(paths.first()).toStdWString()));
    }
};

} // namespace

std::shared_ptr<UserShare> createPlatformUserShare()
{
    return std::make_shared<WindowsUserShare>();
}

} // namespace ovra
