/*
 * Turns the enumerations into the texts and properties other code needs: JSON and configuration
 * words, rule-string words, the rule dialog's choices, and dashboard card widths and platforms.
 * Word lists built from members are static locals filled once, on first call, in enumValues order.
 * That way a member's position in them equals its enumIndex, which ruleActionWord and
 * ruleActionForWord both rely on. The proxy-group words sit in one fixed array that is searched in
 * both directions.
 */
#include "model/enums.h"

#include <algorithm>
#include <array>

namespace ovra {

QString externalControllerAddress(ExternalControllerStatus status)
{
    // Takes the status's entry from its JSON text table, so closed yields an empty text;
    // get<std::string> throws if that entry is not a string.
    return QString::fromStdString(enumToJson(status).get<std::string>());
}

bool isComputedSelected(GroupType type)
{
    return type == GroupType::URLTest || type == GroupType::Fallback;
}

QStringList groupTypeValueList()
{
    QStringList out;
    for (const GroupType type : enumValues<GroupType>()) {
        const QString text = QString::fromStdString(enumText(type));
        // Keeps what follows the last '.' of the member's text; with no '.', lastIndexOf gives -1
        // and mid(0) keeps the whole text.
        out.push_back(text.mid(text.lastIndexOf(u'.') + 1));
    }
    return out;
}

namespace {
struct ProfileWord
{
    const char16_t *word;
    GroupType type;
};
// Checked in this order when reading.
constexpr std::array<ProfileWord, 5> kProfileWords{{
    {u"url-test", GroupType::URLTest},
    {u"select", GroupType::Selector},
    {u"fallback", GroupType::Fallback},
    {u"load-balance", GroupType::LoadBalance},
    {u"relay", GroupType::Relay},
}};
} // namespace

GroupType parseProfileType(const QString &word)
{
    // Exact, case-sensitive match: "URL-Test" finds no entry and throws.
    for (const auto &entry : kProfileWords)
        if (word == QStringView(entry.word))
            return entry.type;
    throw UnimplementedError("Unimplemented proxy-group type: " + word.toStdString());
}

QString profileTypeWord(GroupType type)
{
    for (const auto &entry : kProfileWords)
        if (entry.type == type)
            return QString::fromUtf16(entry.word);
    return {};
}

namespace {
const std::vector<QString> &ruleActionWords()
{
    static const std::vector<QString> words = [] {
        std::vector<QString> out;
        for (const RuleAction action : enumValues<RuleAction>())
            out.push_back(QString::fromStdString(enumName(action)).replace(u'_', u'-'));
        return out;
    }();
    return words;
}
} // namespace

const QString &ruleActionWord(RuleAction action)
{
    return ruleActionWords().at(enumIndex(action));
}

std::optional<RuleAction> ruleActionForWord(QStringView word)
{
    const auto &words = ruleActionWords();
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i] == word)
            return static_cast<RuleAction>(i);
    return std::nullopt;
}

const std::vector<RuleAction> &addedRuleActions()
{
    static const std::vector<RuleAction> actions = [] {
        std::vector<RuleAction> out;
        for (const RuleAction action : enumValues<RuleAction>())
            if (action != RuleAction::RULE_SET && action != RuleAction::SUB_RULE
                && action != RuleAction::MATCH)
                out.push_back(action);
        return out;
    }();
    return actions;
}

bool hasParams(RuleAction action)
{
    switch (action) {
    case RuleAction::GEOIP:
    case RuleAction::IP_ASN:
    case RuleAction::SRC_IP_ASN:
    case RuleAction::IP_CIDR:
    case RuleAction::IP_CIDR6:
    case RuleAction::IP_SUFFIX:
    case RuleAction::RULE_SET:
        return true;
    default:
        return false;
    }
}

int dashboardWidgetColumns(DashboardWidget widget)
{
    switch (widget) {
    case DashboardWidget::networkSpeed:
    case DashboardWidget::outboundModeV2:
        return 8;
    default:
        return 4;
    }
}

const std::vector<SupportPlatform> &dashboardWidgetPlatforms(DashboardWidget widget)
{
    using P = SupportPlatform;
    // Static locals, so the returned references stay valid for the whole run; the order of desktop
    // differs from all, which std::find does not mind.
    static const std::vector<P> all{P::Windows, P::MacOS, P::Linux, P::Android};
    static const std::vector<P> desktop{P::Linux, P::MacOS, P::Windows};
    static const std::vector<P> android{P::Android};
    switch (widget) {
    case DashboardWidget::tunButton:
    case DashboardWidget::systemProxyButton:
        return desktop;
    case DashboardWidget::vpnButton:
        return android;
    default:
        return all;
    }
}

bool isDashboardWidgetSupported(DashboardWidget widget)
{
    const auto &platforms = dashboardWidgetPlatforms(widget);
    // With currentPlatform fixed at Windows, vpnButton is the only card this reports unsupported.
    return std::find(platforms.begin(), platforms.end(), currentPlatform()) != platforms.end();
}

SupportPlatform currentPlatform()
{
    return SupportPlatform::Windows;
}

} // namespace ovra
