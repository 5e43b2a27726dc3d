#include <QApplication>

#include "build_info.h"
#include "ui/shell/boot.h"
#include "ui/widgets/app_fonts.h"
#include "ui/widgets/app_icon.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ovra"));
    QApplication::setApplicationVersion(QString::fromLatin1(ovra::buildVersion()));
    // The tray keeps the program running while the window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ovra::ui::appIcon());
    ovra::ui::app_fonts::load();
    return ovra::bootApplication(app);
}
