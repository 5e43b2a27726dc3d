#pragma once

#include <memory>

#include <QString>

class QWidget;

namespace ovra {
class PageRegistry;
class SharedState;
namespace ui {
class Navigator;
}
} // namespace ovra

// The program's pages over the demo panel, signed in and signed out, opened in one navigator:
// what the tables of the page tests (fit, theme and language) open. Built in a test's
// initTestCase, after the language is chosen.

namespace ovra::test {

class ChosenPanel;
struct PanelLaunch;
class ScopedTimeScale;

class ProgramPages
{
public:
    ProgramPages();
    ~ProgramPages();
    ProgramPages(const ProgramPages &) = delete;
    ProgramPages &operator=(const ProgramPages &) = delete;

    ui::Navigator &navigator() { return *m_nav; }
    // The signed-in program's pages.
    PageRegistry &registry() { return *m_registry; }

    // The page a row names, built and pushed on the navigator, then `waitMs` given for its
    // data to come: a page label's name or a sub-page id, with "out/" before it for the program
    // signed out. None when nothing has that name.
    QWidget *open(QString row, int waitMs = 400);
    // Back to the navigator's first route.
    void dropAll();

private:
    std::unique_ptr<ScopedTimeScale> m_scale;
    std::unique_ptr<ChosenPanel> m_panel;
    std::unique_ptr<PanelLaunch> m_launch;
    std::unique_ptr<SharedState> m_shared;
    std::unique_ptr<PageRegistry> m_registry;
    // The same program before signing in.
    std::unique_ptr<PanelLaunch> m_outLaunch;
    std::unique_ptr<SharedState> m_outShared;
    std::unique_ptr<PageRegistry> m_outRegistry;
    std::unique_ptr<ui::Navigator> m_nav;
};

} // namespace ovra::test
