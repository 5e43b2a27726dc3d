#pragma once

namespace ovra {

class PageRegistry;
struct PageContext;

// The proxies page.
void registerProxiesPages(PageRegistry &registry, const PageContext &context);

} // namespace ovra
