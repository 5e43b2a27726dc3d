#pragma once

#include <QPointer>
#include <QScrollArea>

namespace ovra {
class ProxiesViewModel;
}

namespace ovra::ui {

// The proxies view settings: view type, sort order, layout density, card size and, in list
// mode, the group icon style. Every choice is stored at once.
class ProxiesSetting : public QScrollArea
{
    Q_OBJECT

public:
    explicit ProxiesSetting(QPointer<ProxiesViewModel> viewModel, QWidget *parent = nullptr);

    // The section titles shown, in order (for tests and assistive tools).
    QStringList sectionTitles() const { return m_titles; }

private:
    void rebuild();

    QPointer<ProxiesViewModel> m_vm;
    QStringList m_titles;
};

} // namespace ovra::ui
