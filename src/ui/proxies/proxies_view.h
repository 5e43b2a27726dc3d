#pragma once

#include <memory>

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "ui/widgets/icon_button.h"
#include "ui/widgets/localized_page.h"

class QStackedLayout;
class QVariantAnimation;

namespace ovra {
class ProxiesViewModel;
struct PageContext;
} // namespace ovra

namespace ovra::ui {

class CommonScaffold;
class NullStatus;
class ProxiesListView;
class ProxiesTabView;

// A round icon button of the page's app bar and sheets, named for screen readers and tool tips
// in the language of the moment.
class ProxiesIconButton : public RoundIconButton
{
    Q_OBJECT

public:
    ProxiesIconButton(MaterialIcon icon, LocalText name, QWidget *parent = nullptr);
};

// The floating button that tests the current group: it shrinks away while the test runs and
// comes back when every result is in, so a second test cannot be started from it meanwhile.
class DelayTestButton : public KitButton
{
    Q_OBJECT

public:
    explicit DelayTestButton(std::function<QCoro::Task<>()> onClick, QWidget *parent = nullptr);
    double scale() const { return m_scale; }
    bool isRunning() const { return m_running; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> healthcheck();

    std::function<QCoro::Task<>()> m_onClick;
    QVariantAnimation *m_animation;
    double m_scale = 1;
    bool m_running = false;
};

// The proxies page: the tab or list view of the groups, the search, the adjust button (tabs), the
// menu with the view settings and the providers, and the floating test button (tabs).
class ProxiesView : public QWidget
{
    Q_OBJECT

public:
    explicit ProxiesView(const PageContext &context, QWidget *parent = nullptr);
    ~ProxiesView() override;

    ProxiesViewModel *viewModel() const { return m_vm; }
    CommonScaffold *scaffold() const { return m_scaffold; }
    ProxiesTabView *tabView() const { return m_tabView; }
    ProxiesListView *listView() const { return m_listView; }
    QWidget *adjustButton() const { return m_adjust; }
    DelayTestButton *testButton() const { return m_fab; }
    // The menu entries shown now (their texts).
    QStringList menuEntries() const;

    void openSettings();
    void openProviders();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyType();
    void applyHeights();
    void onSearch(const QString &text);

    ProxiesViewModel *m_vm;
    CommonScaffold *m_scaffold;
    QStackedLayout *m_stack;
    ProxiesTabView *m_tabView;
    ProxiesListView *m_listView;
    ProxiesIconButton *m_adjust;
    QWidget *m_menu;
    DelayTestButton *m_fab;
};

} // namespace ovra::ui
