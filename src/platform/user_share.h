#pragma once

#include <memory>

#include <QString>
#include <QStringList>

namespace ovra {

// The user's folders the account pages save into, and the system's share facility.
class UserShare
{
public:
    virtual ~UserShare() = default;

    // Where "save to desktop" writes: the user's desktop folder, or the documents folder when
    // there is no usable desktop folder. The folder exists when this returns. Throws
    // PlatformError when neither can be used.
    virtual QString desktopDirectory() = 0;
    // Hands a text with a subject to the system's share facility. Throws PlatformError.
    virtual void shareText(const QString &text, const QString &subject) = 0;
    // Hands files with a text to the system's share facility. Throws PlatformError.
    virtual void shareFiles(const QStringList &paths, const QString &text) = 0;
};

// The save folder on Windows: "<USERPROFILE>\Desktop" when the profile variable is set and
// that folder exists; otherwise the documents folder (also when the desktop was redirected
// elsewhere, so that the profile's Desktop folder does not exist).
QString chooseDesktopDirectory(const QString &userProfile, const QString &documents,
                               bool (*isDirectory)(const QString &path));

std::shared_ptr<UserShare> userShare();
void setUserShare(std::shared_ptr<UserShare> instance);

std::shared_ptr<UserShare> createPlatformUserShare();

} // namespace ovra
