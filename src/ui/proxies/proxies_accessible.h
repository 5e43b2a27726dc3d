#pragma once

// Makes the proxies views' headers and cards and the group tabs known to assistive tools, each
// as an item with its name, state and press action (the views paint them; there is no widget
// per item). Installed once, by the views.

namespace ovra::ui {

void installProxiesAccessible();

} // namespace ovra::ui
