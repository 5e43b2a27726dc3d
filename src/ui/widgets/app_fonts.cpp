#include "ui/widgets/app_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>

#include "ui/widgets/null_status.h"

namespace ovra::ui::app_fonts {

namespace {

struct Families
{
    QString monospace;
    QString emoji;
    // A font file that registers: registering it once more makes Qt choose fallback faces anew.
    QString registrable;
};

QString &firstRegistered()
{
    static QString path;
    return path;
}

QString addFont(const QString &file, const QString &systemPath)
{
    const QStringList candidates{
        QDir(ThemeAwareSvg::assetRoot()).filePath(QStringLiteral("fonts/") + file),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/fonts/") + file),
        systemPath};
    for (const QString &path : candidates) {
        if (!QFile::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) {
            if (firstRegistered().isEmpty())
                firstRegistered() = path;
            return families.first();
        }
    }
    return {};
}

const Families &families()
{
    static const Families result = [] {
        Families out;
        out.monospace = addFont(QStringLiteral("JetBrainsMono-Regular.ttf"),
                                QStringLiteral("/usr/share/fonts/truetype/jetbrains-mono/"
                                               "JetBrainsMono-Regular.ttf"));
        addFont(QStringLiteral("JetBrainsMono-Bold.ttf"),
                QStringLiteral("/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf"));
        out.emoji = addFont(QStringLiteral("NotoColorEmoji.ttf"),
                            QStringLiteral("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"));
        if (out.monospace.isEmpty())
            out.monospace = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        out.registrable = firstRegistered();
        return out;
    }();
    return result;
}

} // namespace

void load()
{
    (void)families();
}

void chooseFallbacksAgain()
{
    // Qt keeps the fallback face it first chose for a font for as long as it runs, whatever
    // families later fonts of the same size name; a change of the font database drops those
    // choices. Registering a font and taking it back is such a change that leaves the fonts as
    // they were.
    const QString &path = families().registrable;
    if (path.isEmpty())
        return;
    const int id = QFontDatabase::addApplicationFont(path);
    if (id >= 0)
        QFontDatabase::removeApplicationFont(id);
}

QString monospaceFamily()
{
    return families().monospace;
}

QFont monospace(double pixelSize)
{
    QFont font(monospaceFamily());
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    return font;
}

} // namespace ovra::ui::app_fonts
