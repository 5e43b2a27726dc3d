#pragma once

#include <qcoro/qcorotask.h>

#include "model/profile.h"

namespace ovra {

class ProfileExtension;

// Downloads and stores profile files. The program uses the profile extension (download,
// validation through the core, atomic storage); tests use a fake.
class ProfileSource
{
public:
    virtual ~ProfileSource() = default;

    // Downloads the profile's URL and stores its file; answers the updated record. Throws when
    // the download, its headers or the validation fail; nothing is stored then.
    virtual QCoro::Task<Profile> update(Profile profile) = 0;
    // Downloads again only when the file is missing and the profile has a URL.
    virtual QCoro::Task<> checkAndUpdate(Profile profile) = 0;
};

class ExtensionProfileSource : public ProfileSource
{
public:
    explicit ExtensionProfileSource(ProfileExtension &extension)
        : m_extension(extension)
    {}

    QCoro::Task<Profile> update(Profile profile) override;
    QCoro::Task<> checkAndUpdate(Profile profile) override;

private:
    ProfileExtension &m_extension;
};

} // namespace ovra
