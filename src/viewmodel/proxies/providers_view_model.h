#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "core/external_provider.h"
#include "viewmodel/view_model_context.h"

namespace ovra {

// Where a provider's file may be written: the path (relative paths are taken under the home
// folder) resolved under the home folder, or the reason it is refused: outside the home folder,
// a link (the file itself or a folder on the way), a folder, or one of the program's own files
// (the core configuration, the settings file, a profile).
struct ProviderTarget
{
    QString path;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
ProviderTarget resolveProviderTarget(const QString &home, const QString &path,
                                     const QStringList &ownFiles, const QString &profilesDir);

// Strict UTF-8: none for malformed input (a byte-order mark is dropped).
std::optional<QString> decodeUtf8Strict(const QByteArray &bytes);

// The external providers view: the core's providers and the updates and side loads of them.
class ProvidersViewModel : public QObject
{
    Q_OBJECT

public:
    explicit ProvidersViewModel(const ViewModelContext &context, QObject *parent = nullptr);

    QList<ExternalProvider> providers() const;
    QList<ExternalProvider> proxyProviders() const;
    QList<ExternalProvider> ruleProviders() const;

    // Updates every provider at once. Each one's result is kept whatever the others do; the
    // failures are shown together in one message (one line each, in the order they answered);
    // every record is read again (a provider the core no longer reports shows its previous
    // record, not updating); then one debounced group refresh.
    QCoro::Task<> updateProviders();
    // Updates one HTTP provider; a failure is shown in a message; nothing for other vehicles.
    QCoro::Task<> updateProvider(QString name);
    // Loads picked bytes into a provider: strict UTF-8 (malformed input leaves everything as it
    // was and says so), the core takes the text first, and only then is the provider's file
    // replaced, atomically, at its path resolved under the home folder. Nothing for no bytes
    // (a cancelled pick) or a provider without a path. Always ends with a group refresh.
    QCoro::Task<> sideLoadProvider(QString name, std::optional<QByteArray> bytes);

    QString homeDir() const;

signals:
    // The core's providers changed (another list, even with equal records).
    void providersChanged();

private:
    QCoro::Task<> refreshRecord(QString name, ExternalProvider previous);
    std::optional<ExternalProvider> find(const QString &name) const;
    void setProvider(const ExternalProvider &provider);
    void refreshGroups();

    ViewModelContext m_context;
};

} // namespace ovra
