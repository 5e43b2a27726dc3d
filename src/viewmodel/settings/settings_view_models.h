#pragma once

#include <optional>

#include <QObject>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include "state/view_state.h"
#include "viewmodel/settings/setting_fields.h"

// The view models of the tools page and the configuration pages below it.

namespace ovra {

// The fields of each page, in the order of its rows.
QStringList basicConfigFieldIds();
QStringList networkFieldIds();
QStringList dnsFieldIds();
QStringList appSettingFieldIds();

// The two fixed user agents the UA row offers after "Default".
QStringList fixedUserAgents();

// The tools page: the language choice, the loopback tool and the version for the about page.
class ToolsViewModel : public QObject
{
    Q_OBJECT

public:
    explicit ToolsViewModel(const ViewModelContext &state, QObject *parent = nullptr);

    // The stored locale text, none to follow the system.
    std::optional<QString> locale() const;
    // The language choices in order: none (follow the system), "en", "ja", "ru", "zh_CN".
    static QList<std::optional<QString>> localeChoices();
    // A choice's name in the current language: "Default" for none, the catalogue text of the
    // locale's key, or the text itself when no catalogue knows it.
    static QString localeLabel(const std::optional<QString> &locale);
    // The choice the stored text stands for (as the dialog marks it).
    std::optional<QString> currentChoice() const;
    // Stores the choice; none follows the system again.
    void setLocale(const std::optional<QString> &locale);

    // Starts the UWP loopback tool beside the program, elevated; nothing waits for it.
    bool startLoopbackTool();
    // The program's version text, without the build number.
    QString version() const;

    // The navigation entries the current layout moves onto this page (the more section).
    QList<NavigationItem> moreItems() const;

signals:
    void localeChanged();
    void moreItemsChanged();

private:
    ViewModelContext m_state;
    SettingFieldsModel m_fields;
};

// The network rows: the system-proxy and TUN switches act only once the first-connection stage
// is ready; before that a change shows the hint and writes nothing.
class NetworkViewModel : public SettingFieldsModel
{
    Q_OBJECT

public:
    explicit NetworkViewModel(const ViewModelContext &state, QObject *parent = nullptr);

    bool isReady() const;
    // Whether a change of the field waits for the ready stage.
    static bool isGuarded(const QString &id);
    // The hint shown before the ready stage, in the current language.
    static QString preReadyHint();

    // Writes the field unless it is guarded and the stage is not ready; then tells the hint
    // instead. True when written.
    bool request(const QString &id, const QVariant &value);

signals:
    void readyChanged();
    void preReadyHintRequested(const QString &text);

private:
    void watchStage();

    QMetaObject::Connection m_stageConnection;
    bool m_lastReady = false;
};

// The DNS page: its fields and the Reset action of its frame.
class DnsViewModel : public SettingFieldsModel
{
    Q_OBJECT

public:
    explicit DnsViewModel(const ViewModelContext &state, QObject *parent = nullptr);

    // Asks for confirmation; confirmed, stores the default DNS record and leaves every other
    // setting alone. True when written.
    QCoro::Task<bool> resetDns();
};

} // namespace ovra
