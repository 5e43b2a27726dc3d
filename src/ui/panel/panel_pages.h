#pragma once

namespace ovra {

class PageRegistry;
struct PageContext;

// The account pages: store, referral and user information.
void registerPanelPages(PageRegistry &registry, const PageContext &context);

} // namespace ovra
