#pragma once

#include <functional>

#include <QString>
#include <QWidget>

#include "ui/widgets/card.h"
#include "ui/widgets/localized_page.h"

// The selectable cards of the proxies settings and of the proxies screen's more menu.

namespace ovra::ui {

// A plain card: 12 of padding around the icon, an 8-pixel gap and the label (body medium), which
// follows the language.
class SettingInfoCard : public CommonCard
{
    Q_OBJECT

public:
    SettingInfoCard(LocalText label, const QIcon &icon, bool selected,
                    std::function<void()> onPressed, QWidget *parent = nullptr);
    SettingInfoCard(const Info &info, bool selected, std::function<void()> onPressed,
                    QWidget *parent = nullptr);
};

// A plain card: 12 of padding around the text (body medium), which follows the language.
class SettingTextCard : public CommonCard
{
    Q_OBJECT

public:
    SettingTextCard(LocalText text, bool selected, std::function<void()> onPressed,
                    QWidget *parent = nullptr);
};

} // namespace ovra::ui
