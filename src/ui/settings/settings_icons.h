#pragma once

class QWidget;

namespace ovra::ui {

// The leading icons of the settings rows, by what they show.
enum class SettingsIcon
{
    info,
    computer,
    timer,
    timeline,
    adjust,
    viewList,
    water,
    deviceHub,
    compress,
    dns,
    polymer,
    doubleArrow,
    memory,
    api,
    language,
    palette,
    lockOpen,
    build,
    tune,
    settings,
    key,
    books,
    rocket,
    replay,
};

// The icon view for a row, or none while no icon source is installed.
QWidget *settingsIcon(SettingsIcon icon);

} // namespace ovra::ui
