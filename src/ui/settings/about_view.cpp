#include "ui/settings/about_view.h"

#include <QScrollArea>

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/localized_page.h"
#include "ui/widgets/app_icon.h"
#include "ui/widgets/list.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {
namespace {

// The program's icon from the assets beside the program.
QPixmap programIcon()
{
    return appIconPixmap(128);
}

QLabel *styledLabel(const QString &text, TextRole role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    const auto style = [label, role] { theme().text(role).applyTo(label); };
    style();
    QObject::connect(&theme(), &Theme::changed, label, style);
    return label;
}

QWidget *aboutTile(const QString &version)
{
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("aboutTile"));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(0);

    auto *line = new QHBoxLayout;
    line->setSpacing(16);
    auto *icon = new QLabel(tile);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    const qreal ratio = tile->devicePixelRatioF();
    QPixmap picture = programIcon().scaled(QSize(64, 64) * ratio, Qt::KeepAspectRatio,
                                  Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    icon->setPixmap(picture);
    icon->setFixedSize(64 + 24, 64 + 24);
    icon->setAlignment(Qt::AlignCenter);
    line->addWidget(icon, 0, Qt::AlignVCenter);

    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    auto *brand = styledLabel(QStringLiteral("Ovra"), TextRole::headlineSmall, tile);
    brand->setObjectName(QStringLiteral("aboutBrand"));
    auto *versionLabel = styledLabel(version, TextRole::labelLarge, tile);
    versionLabel->setObjectName(QStringLiteral("aboutVersion"));
    names->addWidget(brand);
    names->addWidget(versionLabel);
    line->addLayout(names, 1);
    column->addLayout(line);
    column->addSpacing(24);
    auto *desc = styledLabel(appLocalizations.desc(), TextRole::bodySmall, tile);
    desc->setObjectName(QStringLiteral("aboutDesc"));
    column->addWidget(desc);
    return tile;
}

} // namespace

QWidget *buildAboutView(const ViewModelContext &state)
{
    return new LocalizedPage([state]() -> QWidget * {
        ToolsViewModel model(state);
        auto *gap = new QWidget;
        gap->setFixedHeight(12);
        QWidget *list = generateListView({aboutTile(model.version()), gap});
        auto *body = new QWidget;
        auto *box = new QVBoxLayout(body);
        box->setContentsMargins(0, 16, 0, 16);
        box->addWidget(list);
        return new BaseScaffold(appLocalizations.about(), body);
    });
}

} // namespace ovra::ui
