/*
 * Checks where a provider's file may be written, decodes side-loaded bytes as strict UTF-8, and
 * drives the external providers view. The provider lists are read from the app state on each call.
 * Every record change, including the updating marker, goes to the controller's group selection
 * through setProvider. Updates end with a debounced group refresh, and so does every side-load
 * call that still has its view model. Each coroutine keeps a QPointer to the view model and checks
 * it after awaiting, since the object can be destroyed while the core answers.
 */
#include "viewmodel/proxies/providers_view_model.h"

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStringDecoder>

#include "app/app_controller.h"
#include "app/group_selection.h"
#include "app/app_core.h"
#include "app/app_state.h"
#include "model/config.h"
#include "common/async.h"
#include "common/exception_text.h"
#include "l10n/app_localizations.h"
#include "state/notifiers.h"

namespace ovra {

namespace {
// The separator is added so that /home/ab is not taken as being under /home/a; a folder is not
// under itself, so a path naming the home folder itself is refused.
bool isUnder(const QString &path, const QString &dir)
{
    return path.startsWith(dir.endsWith(u'/') ? dir : dir + u'/');
}

// The canonical form of the path's nearest existing ancestor, with the rest appended.
QString canonicalThroughParent(const QString &absolute)
{
    QString existing = absolute;
    QString rest;
    // Walks up one component at a time until a path exists, gathering the stripped part in rest;
    // for /h/a/b.yaml with only /h existing, existing ends as /h and rest as /a/b.yaml.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const int slash = int(existing.lastIndexOf(u'/'));
        // A missing top-level component (slash at 0) or a relative path with no slash gives up
        // with an empty result.
        if (slash <= 0)
            return {};
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    // Empty when the existing ancestor cannot be made canonical.
    return canonical.isEmpty() ? QString() : canonical + rest;
}
} // namespace

ProviderTarget resolveProviderTarget(const QString &home, const QString &path,
                                     const QStringList &ownFiles, const QString &profilesDir)
{
    // The home folder must exist, or nothing under it can be checked.
    const QString canonicalHome = QFileInfo(home).canonicalFilePath();
    if (canonicalHome.isEmpty())
        return {{}, appLocalizations.providerHomeUnavailable()};
    const QString absHome = QDir::cleanPath(QFileInfo(home).absoluteFilePath());
    // A relative path is taken against the home folder; cleanPath folds .. away first, so ../x
    // lands outside and is refused just below.
    const QString absolute = QDir::cleanPath(QDir(absHome).absoluteFilePath(path));
    if (!isUnder(absolute, absHome))
        return {{}, appLocalizations.providerPathOutsideHome(path)};
    const QFileInfo info(absolute);
    // The link check comes before isDir, which would follow a link to a folder.
    if (info.isSymLink())
        return {{}, appLocalizations.providerPathIsLink(path)};
    if (info.isDir())
        return {{}, appLocalizations.providerPathIsFolder(path)};
    // Without links on the way, the canonical path is the home's plus the same rest.
    const QString resolved = canonicalThroughParent(absolute);
    // Example: home /h with canonical form /real/h and path sub/p.yaml must give
    // /real/h/sub/p.yaml; if sub links elsewhere the canonical form differs and the path is
    // refused. Empty means no ancestor exists.
    if (resolved.isEmpty() || resolved != canonicalHome + absolute.mid(absHome.size()))
        return {{}, appLocalizations.providerPathThroughLink(path)};
    // Own files are compared in canonical form, so another spelling of the configuration path
    // still matches; an own file with no resolvable ancestor is skipped.
    for (const QString &own : ownFiles) {
        const QString canonicalOwn = canonicalThroughParent(QDir::cleanPath(own));
        if (!canonicalOwn.isEmpty() && canonicalOwn == resolved)
            return {{}, appLocalizations.providerPathIsProgramFile(path)};
    }
    const QString profiles = canonicalThroughParent(QDir::cleanPath(profilesDir));
    // Only a file directly in the profiles folder is refused; a file in one of its subfolders
    // passes.
    if (!profiles.isEmpty() && QFileInfo(resolved).absolutePath() == profiles)
        return {{}, appLocalizations.providerPathIsProfile(path)};
    // The returned path is the canonical one, not the path as given.
    return {resolved, {}};
}

std::optional<QString> decodeUtf8Strict(const QByteArray &bytes)
{
    // One decode over the whole buffer with no state kept between calls; hasError reports any
    // malformed sequence.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // A leading U+FEFF still in the text is dropped, so a byte-order mark never reaches the core.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

ProvidersViewModel::ProvidersViewModel(const ViewModelContext &context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    // Relays every change of the core's provider list as providersChanged.
    connect(&context.notifiers.runtime.providers, &Observable::changed, this,
            &ProvidersViewModel::providersChanged);
}

QList<ExternalProvider> ProvidersViewModel::providers() const
{
    return m_context.appState.providers;
}

QList<ExternalProvider> ProvidersViewModel::proxyProviders() const
{
    QList<ExternalProvider> list;
    // Exact, case-sensitive type match; a provider of any other type is in neither this list nor
    // ruleProviders().
    for (const ExternalProvider &p : std::as_const(m_context.appState.providers))
        if (p.type == QStringLiteral("Proxy"))
            list.push_back(p);
    return list;
}

QList<ExternalProvider> ProvidersViewModel::ruleProviders() const
{
    QList<ExternalProvider> list;
    for (const ExternalProvider &p : std::as_const(m_context.appState.providers))
        if (p.type == QStringLiteral("Rule"))
            list.push_back(p);
    return list;
}

QString ProvidersViewModel::homeDir() const
{
    // The folder holding the core configuration file; provider paths are resolved under it.
    return QFileInfo(m_context.files.configFilePath).absolutePath();
}

// The first provider with that name; none when no record has it.
std::optional<ExternalProvider> ProvidersViewModel::find(const QString &name) const
{
    for (const ExternalProvider &p : std::as_const(m_context.appState.providers))
        if (p.name == name)
            return p;
    return std::nullopt;
}

void ProvidersViewModel::setProvider(const ExternalProvider &provider)
{
    // Without a controller the record is dropped and nothing changes.
    if (AppController *controller = m_context.appController())
        controller->groupSelection().setProvider(provider);
}

void ProvidersViewModel::refreshGroups()
{
    if (AppController *controller = m_context.appController())
        controller->groupSelection().updateGroupsDebounce();
}

// Reads the provider's record from the core again and stores it. A core failure counts like no
// record, so previous is stored instead with isUpdating cleared, and the marker set before an
// update never stays on.
QCoro::Task<> ProvidersViewModel::refreshRecord(QString name, ExternalProvider previous)
{
    QPointer<ProvidersViewModel> self(this);
    std::optional<ExternalProvider> record;
    try {
        record = co_await m_context.core->getExternalProvider(name);
    } catch (...) {
        record.reset();
    }
    // Checked after the await: the view model may have been destroyed while the core answered.
    if (!self)
        co_return;
    if (!record) {
        // Not reported back: the previous record, no longer updating.
        previous.isUpdating = false;
        record = previous;
    }
    setProvider(*record);
}

QCoro::Task<> ProvidersViewModel::updateProviders()
{
    QPointer<ProvidersViewModel> self(this);
    // A snapshot: providers added or removed while the updates run are not part of this round.
    const QList<ExternalProvider> all = providers();
    // Shared by every task; each failure is appended as its task finishes, so the message lists
    // them in answer order.
    auto lines = std::make_shared<QStringList>();
    std::vector<QCoro::Task<>> tasks;
    for (const ExternalProvider &provider : all) {
        // The lambda has no captures and takes everything by value, so its coroutine frame owns
        // its arguments even though the lambda object is a temporary.
        tasks.push_back([](ProvidersViewModel *vm, ExternalProvider provider,
                           std::shared_ptr<QStringList> lines) -> QCoro::Task<> {
            QPointer<ProvidersViewModel> guard(vm);
            ExternalProvider updating = provider;
            updating.isUpdating = true;
            // The record shows as updating before the request is sent.
            vm->setProvider(updating);
            QString answer;
            try {
                answer = co_await vm->m_context.core->updateExternalProvider(provider.name);
            } catch (...) {
                // A thrown failure becomes a message line just like a failed answer.
                answer = exceptionText(std::current_exception());
            }
            // An empty answer means success; otherwise the line reads name: answer.
            if (!answer.isEmpty())
                lines->push_back(provider.name + QStringLiteral(": ") + answer);
            if (guard)
                co_await vm->refreshRecord(provider.name, provider);
        }(this, provider, lines));
    }
    // Each task was started when it was made; awaiting them in list order just waits until all
    // have finished, and no task's failure stops another.
    for (auto &task : tasks)
        co_await std::move(task);
    if (!self)
        co_return;
    refreshGroups();
    // One message for all failures, none when every update succeeded.
    if (!lines->isEmpty())
        runDetached(m_context.messages.showMessage(lines->join(u'\n'), appLocalizations.tip()),
                    QStringLiteral("providers"));
}

QCoro::Task<> ProvidersViewModel::updateProvider(QString name)
{
    const std::optional<ExternalProvider> provider = find(name);
    // Unknown names and non-HTTP vehicles return with no effect, not even a group refresh.
    if (!provider || provider->vehicleType != QStringLiteral("HTTP"))
        co_return;
    QPointer<ProvidersViewModel> self(this);
    AppController *controller = m_context.appController();
    if (!controller)
        co_return;
    // Named: g++ 12 may destroy a lambda temporary of a co_await expression twice.
    const std::function<QCoro::Task<>()> update = [this, provider]() -> QCoro::Task<> {
            ExternalProvider updating = *provider;
            updating.isUpdating = true;
            setProvider(updating);
            const QString answer = co_await m_context.core->updateExternalProvider(provider->name);
            // A non-empty answer is thrown so safeRunVoid treats it as a failure.
            if (!answer.isEmpty())
                throw std::runtime_error(answer.toStdString());
    };
    co_await controller->safeRunVoid(update, false, false, appLocalizations.tip());
    if (!self)
        co_return;
    // Read again whether or not the update failed, which clears the updating marker.
    co_await refreshRecord(name, *provider);
    if (self)
        refreshGroups();
}

QCoro::Task<> ProvidersViewModel::sideLoadProvider(QString name, std::optional<QByteArray> bytes)
{
    QPointer<ProvidersViewModel> self(this);
    AppController *controller = m_context.appController();
    const std::optional<ExternalProvider> provider = find(name);
    // A missing controller, an unknown name, a cancelled or empty pick or a provider without a
    // path skips the load, but the group refresh at the end still runs.
    if (controller && provider && bytes && !bytes->isEmpty() && provider->path) {
        const QString home = homeDir();
        // The home folder and program files are copied into the lambda before any await, so every
        // check uses the values of this call.
        const ProgramFiles files = m_context.files;
        const std::function<QCoro::Task<>()> load = [this, provider, bytes, home,
                                                     files]() -> QCoro::Task<> {
            // Resolved inside the lambda so a refusal is thrown and reported by safeRunVoid like
            // any other failure.
            const ProviderTarget target = resolveProviderTarget(
                home, *provider->path, {files.configFilePath, files.settingsFilePath},
                files.profilesPath);
            if (!target.ok())
                throw std::runtime_error(target.error.toStdString());
            const std::optional<QString> text = decodeUtf8Strict(*bytes);
            if (!text)
                throw std::runtime_error(appLocalizations.fileNotUtf8().toStdString());
            QPointer<ProvidersViewModel> guard(this);
            // The core sees the text before the file is touched: if it refuses, the file on disk
            // stays as it was.
            const QString answer =
                co_await m_context.core->sideLoadExternalProvider(provider->name, *text);
            if (!answer.isEmpty())
                throw std::runtime_error(answer.toStdString());
            // Missing folders on the way are created; QSaveFile writes a temporary file and
            // replaces the target only on commit, so a failed or short write leaves the old file
            // in place.
            QDir().mkpath(QFileInfo(target.path).absolutePath());
            QSaveFile file(target.path);
            if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() ||
                !file.commit())
                throw std::runtime_error(
                    appLocalizations.fileCannotWrite(target.path).toStdString());
            // Reached only when nothing threw, so a failed load leaves the record as it is.
            if (guard)
                co_await refreshRecord(provider->name, *provider);
        };
        co_await controller->safeRunVoid(load);
    }
    // Runs for every call that still has its view model, whether the load happened or not.
    if (self)
        refreshGroups();
}

} // namespace ovra
