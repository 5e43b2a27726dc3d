#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "model/profile.h"
#include "services/profile_validator.h"

namespace ovra {

class AppPath;
class Request;

// The operations on a profile that touch its file: download from its URL, validation before
// anything is stored, storage, and the check that the file exists. A profile's file is replaced
// as a whole (written beside it, then renamed over it), so a failed download or validation never
// leaves an empty or cut-short profile.
class ProfileExtension
{
public:
    ProfileExtension(ProfileValidator &validator, Request &request, AppPath &paths);

    // Downloads the profile's URL (http or https only, within the download time-out and size
    // cap), takes the label and usage from the response headers, validates and stores the body.
    // Throws the download's error, the validator's message, or a header error; nothing is
    // written then.
    QCoro::Task<Profile> update(Profile profile);
    // Validates the bytes and stores them; answers the record with a new lastUpdateDate.
    QCoro::Task<Profile> saveFile(Profile profile, QByteArray bytes);
    // The profile's file path, creating an empty file (and missing folders) when absent.
    QString getFile(const Profile &profile);
    bool check(const Profile &profile);
    // Downloads again only when the file is missing and the profile has a URL; the record the
    // download answers is not kept.
    QCoro::Task<void> checkAndUpdate(Profile profile);

private:
    ProfileValidator &m_validator;
    Request &m_request;
    AppPath &m_paths;
};

// A response header that must appear at most once did appear more often.
class DuplicateHeaderError : public std::runtime_error
{
public:
    explicit DuplicateHeaderError(const QByteArray &header);
};

} // namespace ovra
