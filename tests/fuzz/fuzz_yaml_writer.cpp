// The YAML writer: any JSON value (or any bytes as a text) is written and read back with
// yaml-cpp and with libyaml; both must accept it and give back the value written.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/json_depth.h"
#include "common/yaml.h"
#include "fuzz_check.h"
#include "yaml_read_back.h"

using Json = nlohmann::ordered_json;

namespace {

bool isUtf8(std::string_view text)
{
    try {
        (void)Json(std::string(text)).dump();
        return true;
    } catch (const Json::type_error &) {
        return false;
    }
}

std::string show(const Json &value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    // The configurations written nest a few levels; the writer recurses once per level.
    if (ovra::jsonNestsDeeperThan(input, 64))
        return 0;
    Json value = Json::parse(input, nullptr, false);
    bool compare = true;
    if (value.is_discarded()) {
        // Any bytes as a key and a text, so malformed UTF-8 reaches the writer too: it is
        // replaced, so only that both readers accept the result is checked then.
        const std::string text(input);
        value = Json::object();
        value[text] = text;
        value["list"] = Json::array({text, Json::object({{"k", text}})});
        compare = isUtf8(input);
    }
    const std::string written = ovra::yaml().encode(value);
    for (const auto read :
         {&ovra::yaml_check::readWithYamlCpp, &ovra::yaml_check::readWithLibyaml}) {
        Json back;
        try {
            back = read(written);
        } catch (const ovra::yaml_check::ReadError &e) {
            FUZZ_CHECK(false, std::string(e.what()) + "\n--- written:\n" + written);
        }
        if (compare)
            FUZZ_CHECK(back == value, "read back " + show(back) + "\n--- from:\n" + written);
    }
    return 0;
}
