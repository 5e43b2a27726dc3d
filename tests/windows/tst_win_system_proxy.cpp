// Reads back what WinINet itself reports after each change.

#include "win_test.h"

#include <wininet.h>

#include "platform/windows/win_system_proxy.h"

using namespace ovra;
using namespace ovra::win;

namespace {

// Another program's proxy, written straight through WinINet.
void setForeignProxy(const wchar_t *server)
{
    // The list leaves pszConnection null, so the settings apply to the LAN connection, the same
    // place the code under test writes to.
    INTERNET_PER_CONN_OPTIONW options[2] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[0].Value.dwValue = PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY;
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[1].Value.pszValue = const_cast<wchar_t *>(server);
    INTERNET_PER_CONN_OPTION_LISTW list{};
    list.dwSize = sizeof list;
    list.dwOptionCount = 2;
    list.pOptions = options;
    // A null internet handle sets the options globally rather than for one session.
    CHECK(InternetSetOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof list));
}

bool proxyOn(const ProxySettings &settings)
{
    // Only the PROXY bit decides; DIRECT may be set alongside it, as setForeignProxy does.
    return (settings.flags & PROXY_TYPE_PROXY) != 0;
}

} // namespace

int wmain()
{
    wintest::run("start sets server and bypass list, stop restores direct", [] {
        // The empty entry is expected to be dropped and the rest joined with ';' in the given
        // order.
        startProxy(7890, {L"localhost", L"127.*", L"", L"*.lan", L"<local>"});
        ProxySettings set = queryProxySettings();
        CHECK(proxyOn(set));
        CHECK_EQ(set.server, std::wstring(L"127.0.0.1:7890"));
        CHECK_EQ(set.bypass, std::wstring(L"localhost;127.*;*.lan;<local>"));

        CHECK(stopProxy());
        const ProxySettings cleared = queryProxySettings();
        CHECK(!proxyOn(cleared));
        CHECK(cleared.flags & PROXY_TYPE_DIRECT);
        // A second stop returns false, because the cleared settings no longer name our server.
        CHECK(!stopProxy()); // nothing of ours left to clear
    });

    wintest::run("a later start moves the proxy and the claim to the new port", [] {
        startProxy(7890, {});
        // Starting again without a stop must replace the server, and the later stop must still
        // recognise the new port as ours.
        startProxy(7891, {L"localhost"});
        CHECK_EQ(queryProxySettings().server, std::wstring(L"127.0.0.1:7891"));
        CHECK(stopProxy());
        CHECK(!proxyOn(queryProxySettings()));
    });

    wintest::run("stop leaves a proxy that is not ours alone", [] {
        startProxy(7890, {});
        // Same host on another port (a second local proxy tool), a remote proxy, and our port
        // under another host name.
        for (const wchar_t *foreign : {L"127.0.0.1:1080", L"10.0.0.1:3128", L"localhost:7890"}) {
            setForeignProxy(foreign);
            // Each foreign server must be left in place, and stop must report false for it.
            CHECK(!stopProxy());
            const ProxySettings after = queryProxySettings();
            CHECK(proxyOn(after));
            CHECK_EQ(after.server, std::wstring(foreign));
        }
    });

    wintest::run("start refuses a port outside 1..65535 and changes nothing", [] {
        setForeignProxy(L"10.0.0.2:8080");
        // Both ends just outside the range must throw, and the server check below proves nothing
        // was written before the throw.
        CHECK_THROWS(startProxy(0, {}));
        CHECK_THROWS(startProxy(65536, {}));
        CHECK_EQ(queryProxySettings().server, std::wstring(L"10.0.0.2:8080"));
    });

    return wintest::result();
}
