/*
 * Implements the list edits of the profile and script notifiers and binds every configuration
 * notifier to one shared store. Each edit copies the current list, changes the copy and hands it
 * back through setValue, so listeners see one new list per call instead of in-place changes.
 */
#include "state/setting_notifiers.h"

#include "common/utils.h"

namespace ovra {

// Loops until the name, which is the label or the id when there is no label, matches no other
// profile's label. Each clash replaces the label with the overwrite label that utils derives from
// the clashing name. The profile's own entry never counts as a clash, and an absent label that is
// free comes back as none.
std::optional<QString> Profiles::uniqueLabel(std::optional<QString> label, const QString &id) const
{
    for (;;) {
        const QString name = label.value_or(id);
        bool taken = false;
        for (const Profile &other : value()) {
            if (other.id != id && other.label && *other.label == name) {
                taken = true;
                break;
            }
        }
        if (!taken)
            return label;
        label = utils().getOverwriteLabel(name);
    }
}

void Profiles::setProfile(Profile profile)
{
    profile.label = uniqueLabel(profile.label, profile.id);
    profile.isUpdating = false;
    // The stored list stays untouched until setValue, and replacing in place keeps the profile's
    // position in the list.
    QList<Profile> next(value().cbegin(), value().cend());
    for (Profile &existing : next) {
        if (existing.id == profile.id) {
            existing = std::move(profile);
            setValue(std::move(next));
            return;
        }
    }
    next.append(std::move(profile));
    setValue(std::move(next));
}

void Profiles::deleteProfileById(const QString &id)
{
    // Drops every profile with this id, not just the first.
    QList<Profile> next;
    for (const Profile &profile : value()) {
        if (profile.id != id)
            next.append(profile);
    }
    setValue(std::move(next));
}

void Scripts::setScript(Script script)
{
    QList<Script> next(value().cbegin(), value().cend());
    for (Script &existing : next) {
        if (existing.id == script.id) {
            existing = std::move(script);
            setValue(std::move(next));
            return;
        }
    }
    next.append(std::move(script));
    setValue(std::move(next));
}

bool Scripts::isExits(const QString &label) const
{
    for (const Script &script : value()) {
        if (script.label == label)
            return true;
    }
    return false;
}

void Scripts::del(const QString &id)
{
    QList<Script> next(value().cbegin(), value().cend());
    // Stops after the first match, unlike deleteProfileById, so later scripts with a duplicate id
    // stay.
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (next.at(i).id == id) {
            next.removeAt(i);
            break;
        }
    }
    setValue(std::move(next));
}

// Every notifier is bound to the same store and is constructed in declaration order.
SettingNotifiers::SettingNotifiers(GlobalState &store)
    : appSetting(store)
    , profiles(store)
    , hotKeyActions(store)
    , currentProfileId(store)
    , overrideDns(store)
    , appDAVSetting(store)
    , networkSetting(store)
    , vpnSetting(store)
    , themeSetting(store)
    , proxiesStyleSetting(store)
    , windowSetting(store)
    , patchClashConfig(store)
    , scripts(store)
    , rules(store)
{}

} // namespace ovra
