#include <QApplication>

#include "common/build_info.h"
#include "ui/shell/boot.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ovra"));
    QApplication::setApplicationVersion(QString::fromLatin1(ovra::buildVersion()));
    // The tray keeps the program running while the window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    // The window icon and the fonts are loaded by the boot once this is the running instance.
    return ovra::bootApplication(app);
}
