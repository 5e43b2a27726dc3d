/*
 * Picks the Windows save folder with a directory check supplied by the caller.
 */
#include "platform/user_share.h"

#include <QDir>

namespace ovra {

QString chooseDesktopDirectory(const QString &userProfile, const QString &documents,
                               bool (*isDirectory)(const QString &path))
{
    if (!userProfile.isEmpty()) {
        // For a profile of "C:\Users\a" this checks "C:\Users\a\Desktop"; an empty profile skips
        // the check and answers the documents folder.
        const QString desktop = userProfile + QStringLiteral("\\Desktop");
        if (isDirectory(desktop))
            return desktop;
    }
    return documents;
}

} // namespace ovra
