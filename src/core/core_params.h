#pragma once

#include <QString>

#include "model/clash_config.h"
#include "model/enums.h"
#include "model/proxy_sort.h"
#include "model/record.h"

// The parameter records the program sends to the core as request data (as JSON text).

namespace ovra {

struct InitParams
{
    QString homeDir;
    int version = 0;

    OVRA_RECORD(InitParams)
    static auto fields()
    {
        return std::tuple{field("home-dir", &InitParams::homeDir).named("homeDir"),
                          field("version", &InitParams::version)};
    }
};

struct SetupParams
{
    // Group name to the proxy chosen in it.
    SelectedMap selectedMap;
    QString testUrl;

    OVRA_RECORD(SetupParams)
    static auto fields()
    {
        return std::tuple{field("selected-map", &SetupParams::selectedMap).named("selectedMap"),
                          field("test-url", &SetupParams::testUrl).named("testUrl")};
    }
};

// The settings the core applies without loading a new configuration.
struct UpdateParams
{
    Tun tun;
    int mixedPort = 7890;
    bool allowLan = false;
    FindProcessMode findProcessMode = FindProcessMode::off;
    Mode mode = Mode::rule;
    LogLevel logLevel = LogLevel::error;
    bool ipv6 = false;
    bool tcpConcurrent = false;
    // Closed is written as "" (the key stays), open as "127.0.0.1:9090".
    ExternalControllerStatus externalController = ExternalControllerStatus::close;
    bool unifiedDelay = false;

    OVRA_RECORD(UpdateParams)
    static auto fields()
    {
        return std::tuple{
            field("tun", &UpdateParams::tun),
            field("mixed-port", &UpdateParams::mixedPort).named("mixedPort"),
            field("allow-lan", &UpdateParams::allowLan).named("allowLan"),
            field("find-process-mode", &UpdateParams::findProcessMode).named("findProcessMode"),
            field("mode", &UpdateParams::mode),
            field("log-level", &UpdateParams::logLevel).named("logLevel"),
            field("ipv6", &UpdateParams::ipv6),
            field("tcp-concurrent", &UpdateParams::tcpConcurrent).named("tcpConcurrent"),
            field("external-controller", &UpdateParams::externalController)
                .named("externalController"),
            field("unified-delay", &UpdateParams::unifiedDelay).named("unifiedDelay")};
    }
};

struct ChangeProxyParams
{
    QString groupName;
    QString proxyName;

    OVRA_RECORD(ChangeProxyParams)
    static auto fields()
    {
        return std::tuple{field("group-name", &ChangeProxyParams::groupName).named("groupName"),
                          field("proxy-name", &ChangeProxyParams::proxyName).named("proxyName")};
    }
};

// The JSON text a record travels as.
template <class R> std::string jsonText(const R &record)
{
    return record.toJson().dump();
}

} // namespace ovra
