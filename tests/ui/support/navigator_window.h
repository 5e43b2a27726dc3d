#pragma once

#include <QSize>
#include <QWidget>

#include "ui/widgets/dialog.h"
#include "ui/widgets/scaffold_navigator.h"

namespace ovra::test {

// A shown navigator with an empty home page: the window the view tests open their dialogs,
// sheets, popups and pages in.
struct NavigatorWindow
{
    ui::Navigator nav;
    QWidget *home = new QWidget;

    explicit NavigatorWindow(QSize size)
    {
        nav.resize(size);
        nav.push(new ui::PageRoute(home));
        nav.show();
    }
    explicit NavigatorWindow(int width, int height = 600)
        : NavigatorWindow(QSize(width, height))
    {}

    // The dialog on top of the navigator when it is a `T`.
    template <class T> T *topDialog() const
    {
        auto *route = qobject_cast<ui::DialogRoute *>(nav.topRoute());
        return route ? qobject_cast<T *>(route->dialog()) : nullptr;
    }
};

} // namespace ovra::test
