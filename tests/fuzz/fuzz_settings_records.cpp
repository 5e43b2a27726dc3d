// The settings records, read as the settings store reads them: text past the nesting limit is
// refused, the rest parsed and read as the whole settings, the core settings and a profile.
// Whatever reads must write JSON that reads back as the same record and writes the same JSON.

#include <string>

#include "common/json_depth.h"
#include "fuzz_check.h"
#include "model/clash_config.h"
#include "model/config.h"
#include "model/profile.h"

using namespace ovra;

namespace {

std::string show(const Json &value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <class R, class Read> void roundTrip(const char *name, Json json, Read read)
{
    std::optional<R> first;
    try {
        first = read(json);
    } catch (const std::exception &) {
        return;
    }
    Json written = first->toJson();
    const Json writtenCopy = written;
    std::optional<R> second;
    try {
        second = read(written);
    } catch (const std::exception &e) {
        FUZZ_CHECK(false, std::string(name) + ": the written form does not read: " + e.what() +
                              "\n" + show(writtenCopy));
    }
    FUZZ_CHECK(*second == *first, std::string(name) + " reads back differently:\n" +
                                      first->toString().toStdString() + "\n" +
                                      second->toString().toStdString());
    FUZZ_CHECK(second->toJson() == writtenCopy, std::string(name) + " writes differently:\n" +
                                                    show(writtenCopy) + "\n" +
                                                    show(second->toJson()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    if (jsonNestsDeeperThan(text))
        return 0;
    const Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return 0;
    roundTrip<Config>("Config", json, [](Json &j) { return Config::compatibleFromJson(j); });
    roundTrip<ClashConfig>("ClashConfig", json, [](Json &j) { return ClashConfig::fromJson(j); });
    roundTrip<Profile>("Profile", json, [](Json &j) { return Profile::fromJson(j); });
    return 0;
}
