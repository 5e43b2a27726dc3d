#pragma once

#include <QLatin1String>

class QWidget;

namespace ovra {

class PageRegistry;
struct PageContext;

// The sub-pages the settings rows open, pushed by id.
inline constexpr QLatin1String kThemePageId{"theme"};
inline constexpr QLatin1String kAddedRulesPageId{"addedRules"};
inline constexpr QLatin1String kScriptsPageId{"scripts"};

// The settings pages: tools and profiles, and the sub-pages above.
void registerSettingsPages(PageRegistry &registry, const PageContext &context);

// The registered sub-page of that id; an empty page when there is none.
QWidget *buildSettingsSubPage(PageRegistry &registry, QLatin1String id);

} // namespace ovra
