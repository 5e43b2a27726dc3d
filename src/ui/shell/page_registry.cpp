#include "ui/shell/page_registry.h"

#include <map>

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "common/enum_table.h"
#include "l10n/app_localizations.h"

namespace ovra {
namespace {

std::map<PageLabel, PageBuilder> &builders()
{
    static std::map<PageLabel, PageBuilder> instance;
    return instance;
}

QWidget *emptyPage(PageLabel label, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 8, 16, 8);
    auto *title = new QLabel(pageTitle(label), page);
    title->setObjectName(QStringLiteral("pageTitle"));
    QFont font = title->font();
    if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() * 7 / 5);
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.4);
    title->setFont(font);
    column->addWidget(title);
    column->addStretch(1);
    return page;
}

} // namespace

void setPageBuilder(PageLabel label, PageBuilder builder)
{
    builders()[label] = std::move(builder);
}

QWidget *buildPage(PageLabel label, QWidget *parent)
{
    auto it = builders().find(label);
    QWidget *page = it != builders().end() && it->second ? it->second(parent) : nullptr;
    if (!page)
        page = emptyPage(label, parent);
    page->setObjectName(QString::fromStdString(enumName(label)));
    return page;
}

QString pageTitle(PageLabel label)
{
    switch (label) {
    case PageLabel::dashboard:
        return appLocalizations.dashboard();
    case PageLabel::proxies:
        return appLocalizations.proxies();
    case PageLabel::tools:
        return appLocalizations.tools();
    default:
        // Keys without an accessor of their own.
        return appLocalizations.byName(label);
    }
}

} // namespace ovra
