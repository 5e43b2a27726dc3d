#pragma once

namespace ovra {

class PageRegistry;
struct PageContext;

// The dashboard page.
void registerDashboardPages(PageRegistry &registry, const PageContext &context);

} // namespace ovra
