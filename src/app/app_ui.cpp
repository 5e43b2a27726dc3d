#include "app/app_ui.h"

namespace ovra {
namespace {
AppUi *g_appUi = nullptr;
} // namespace

AppUi *appUi()
{
    return g_appUi;
}

void setAppUi(AppUi *ui)
{
    g_appUi = ui;
}

} // namespace ovra
