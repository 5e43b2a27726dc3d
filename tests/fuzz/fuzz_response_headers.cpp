// The response headers of a profile download: the file name from "content-disposition" and the
// usage from "subscription-userinfo". The input holds the two values, split at the first line
// feed.

#include <QString>

#include "common/utils.h"
#include "fuzz_check.h"
#include "model/subscription_info.h"

using namespace ovra;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = bytes.indexOf('\n');
    const QString disposition = QString::fromUtf8(cut < 0 ? bytes : bytes.left(cut));
    const QString userInfo = cut < 0 ? QString() : QString::fromUtf8(bytes.mid(cut + 1));

    try {
        (void)utils().getFileNameForDisposition(disposition);
    } catch (const FormatError &) {
        // A malformed header fails the download with this error.
    }

    const SubscriptionInfo info = SubscriptionInfo::formHString(userInfo);
    const std::string shown = info.toString().toStdString();
    FUZZ_CHECK(SubscriptionInfo::fromJson(info.toJson()) == info, "JSON round trip of " + shown);
    // The values written back as a header read the same.
    const QString header = QStringLiteral("upload=%1; download=%2; total=%3; expire=%4")
                               .arg(info.upload)
                               .arg(info.download)
                               .arg(info.total)
                               .arg(info.expire);
    FUZZ_CHECK(SubscriptionInfo::formHString(header) == info,
               header.toStdString() + " reads differently from " + shown);

    const auto number = parseHeaderInteger(userInfo);
    if (number)
        FUZZ_CHECK(parseHeaderInteger(QString::number(*number)) == number,
                   "integer " + std::to_string(*number) + " does not read back");
    return 0;
}
