// Rule strings: parse → print → parse. Printing a parsed rule and reading it again must give the
// same rule (flags of types that take none are not printed), and printing is then stable.

#include <QString>

#include "fuzz_check.h"
#include "model/rule.h"

using namespace ovra;

namespace {

std::optional<ParsedRule> parse(const QString &text)
{
    try {
        return ParsedRule::parseString(text);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::string show(const ParsedRule &rule)
{
    return rule.toString().toStdString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto first = parse(text);
    if (!first)
        return 0;
    const QString printed = first->value();
    const auto second = parse(printed);
    FUZZ_CHECK(second, "printed rule does not parse: " + printed.toStdString());
    FUZZ_CHECK(second->ruleAction == first->ruleAction && second->content == first->content &&
                   second->ruleTarget == first->ruleTarget &&
                   second->ruleProvider == first->ruleProvider && second->subRule == first->subRule,
               show(*first) + " printed as " + printed.toStdString() + " reads " + show(*second));
    FUZZ_CHECK(second->value() == printed,
               printed.toStdString() + " prints again as " + second->value().toStdString());
    return 0;
}
