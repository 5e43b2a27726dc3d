// The panel's records: JSON → record → JSON → record. A record read from an answer is cached as
// its JSON form, which must read back as the same record and write the same JSON. The records
// the program never writes are only read.

#include <string>

#include "common/json_depth.h"
#include "fuzz_check.h"
#include "panel/account_records.h"
#include "panel/client_update.h"
#include "panel/commerce_records.h"

using namespace ovra;

namespace {

std::string show(const Json &value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <class R> void roundTrip(const char *name, const Json &json)
{
    std::optional<R> first;
    try {
        first = R::fromJson(json);
    } catch (const std::exception &) {
        return;
    }
    const Json written = first->toJson();
    std::optional<R> second;
    try {
        second = R::fromJson(written);
    } catch (const std::exception &e) {
        FUZZ_CHECK(false, std::string(name) + ": the written form does not read: " + e.what() +
                              "\n" + show(written));
    }
    FUZZ_CHECK(*second == *first, std::string(name) + " reads back differently from\n" +
                                      show(written) + "\nas\n" + show(second->toJson()));
    FUZZ_CHECK(second->toJson() == written, std::string(name) + " writes differently:\n" +
                                                show(written) + "\n" + show(second->toJson()));
}

template <class R> void readOnly(const Json &json)
{
    try {
        (void)R::fromJson(json);
    } catch (const std::exception &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    // The panel's answers are refused past this nesting before they are parsed.
    if (jsonNestsDeeperThan(text))
        return 0;
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded())
        return 0;
    roundTrip<UserInfo>("UserInfo", json);
    roundTrip<UserSubscribe>("UserSubscribe", json);
    roundTrip<account::Plan>("account::Plan", json);
    roundTrip<account::Price>("account::Price", json);
    roundTrip<GuestConfig>("GuestConfig", json);
    roundTrip<ClientUpdate>("ClientUpdate", json);
    roundTrip<PlatformUpdate>("PlatformUpdate", json);
    roundTrip<shop::Plan>("shop::Plan", json);
    roundTrip<InviteCode>("InviteCode", json);
    roundTrip<InviteStat>("InviteStat", json);
    roundTrip<InviteCodesData>("InviteCodesData", json);
    readOnly<Order>(json);
    readOnly<GiftCardCheckResult>(json);
    readOnly<GiftCardRedeemResult>(json);
    readOnly<RechargeCardConfig>(json);
    readOnly<RechargeCardCreateResult>(json);
    return 0;
}
