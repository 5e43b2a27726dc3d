#pragma once

#include <functional>

#include <QString>

#include "app/app_ui.h"
#include "model/enums.h"

namespace ovra {

class AppController;
class AppCore;
class DerivedNotifiers;
class Notifiers;
struct AppState;
struct Config;
struct PackageInfo;

// The files the program itself writes; a file loaded into a provider's path must not be one.
struct ProgramFiles
{
    QString configFilePath;
    QString settingsFilePath;
    QString profilesPath;
};

// What every view model is made with: the configuration, runtime state and package read-only,
// the notifiers through which settings and runtime values are written and watched, the derived
// values over them (built once and shared by all screens), the dialogs and status messages, and
// the application's controller and core link. The program makes it from its store (SharedState);
// everything it refers to outlives the view models.
struct ViewModelContext
{
    const Config &config;
    const AppState &appState;
    const PackageInfo &packageInfo;
    Notifiers &notifiers;
    DerivedNotifiers &derived;
    Messages &messages;
    // The controller serving the views at the time; none before the root view registers one and
    // after it is gone.
    std::function<AppController *()> appController;
    // The link to the core; none where the program runs without one.
    AppCore *core = nullptr;
    // Whether a user is signed in.
    std::function<bool()> isLoggedIn;
    // Shows the page: through the controller where there is one, else by setting the current
    // page directly.
    std::function<void(PageLabel)> toPage;
    ProgramFiles files;
};

} // namespace ovra
