#pragma once

#include <QObject>

#include "state/view_state.h"
#include "viewmodel/view_model_context.h"

namespace ovra {

// What the home page shows (the navigation entries of the layout, the page shown, whether the
// rail has labels, the busy state) and what it can do. Recomputes only on the fields it shows.
class HomeViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showLabels READ showLabels NOTIFY showLabelsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    explicit HomeViewModel(const ViewModelContext &context, QObject *parent = nullptr);

    const NavigationState &navigation() const { return m_navigation; }
    bool showLabels() const;
    bool loading() const;
    // Whether a change of page in the mobile view slides.
    bool animateToPage() const;
    PageLabel currentPage() const;

    // The view width the layout follows: the reported view size, else the page's own width.
    double viewWidth() const;
    void setFallbackWidth(double width);

    // Shows the page through the current-page state.
    void selectPage(PageLabel label);
    // Shows or hides the rail's labels.
    void toggleLabels();
    // Reports the side bar's width, from which the screens compute their content width.
    void setSideWidth(double width);
    // The controller's back-or-exit, when there is a controller.
    void backOrExit();

signals:
    void navigationChanged();
    void showLabelsChanged();
    void loadingChanged();

private:
    NavigationState computeNavigation() const;
    void update();

    ViewModelContext m_context;
    NavigationState m_navigation;
    bool m_showLabels;
    double m_fallbackWidth = 0;
};

} // namespace ovra
