#pragma once

namespace ovra {

class PageRegistry;
struct PageContext;

// The settings pages: tools and profiles.
void registerSettingsPages(PageRegistry &registry, const PageContext &context);

} // namespace ovra
