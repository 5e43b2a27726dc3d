#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QWidget>

#include "core/external_provider.h"
#include "ui/widgets/sheet.h"
#include "viewmodel/view_model_context.h"

class QVBoxLayout;

namespace ovra {
class ProvidersViewModel;
} // namespace ovra

namespace ovra::ui {

// Picks a file and gives its bytes; none when cancelled. Tests replace it.
using ProviderFilePicker = std::function<std::optional<QByteArray>(QWidget *parent)>;
void setProviderFilePicker(ProviderFilePicker picker);

// The age, count, subscription usage and the upload and update actions of one provider.
class ProviderItem : public QWidget
{
    Q_OBJECT

public:
    ProviderItem(ProvidersViewModel *viewModel, const ExternalProvider &provider,
                 QWidget *parent = nullptr);
    // "<age>  ·  <count> entries", or the age alone when the count is 0; empty when the provider
    // was never updated.
    static QString providerDesc(const ExternalProvider &provider);
    QWidget *syncChip() const { return m_sync; }
    QWidget *uploadChip() const { return m_upload; }
    bool showsProgress() const { return m_progress != nullptr; }

    void handleUpdateProvider();
    void handleSideLoadProvider();

private:
    ProvidersViewModel *m_vm;
    ExternalProvider m_provider;
    QWidget *m_sync = nullptr;
    QWidget *m_upload = nullptr;
    QWidget *m_progress = nullptr;
};

// The external providers of the running core: proxy providers, then rule providers, with an
// update of all of them in the app bar.
class ProvidersView : public QWidget
{
    Q_OBJECT

public:
    ProvidersView(const ViewModelContext &context, SheetType type, QWidget *parent = nullptr);

    ProvidersViewModel *viewModel() const { return m_vm; }
    QList<ProviderItem *> items() const;
    QStringList sectionTitles() const { return m_titles; }
    QWidget *updateAllButton() const { return m_updateAll; }

private:
    void rebuild();

    ProvidersViewModel *m_vm;
    QVBoxLayout *m_list;
    QWidget *m_content = nullptr;
    QWidget *m_updateAll;
    QStringList m_titles;
};

} // namespace ovra::ui
