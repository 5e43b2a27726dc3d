// The core link's reading side: a byte stream is cut into lines (in reads of a size the first
// byte picks, compared with reading it whole), each line checked as UTF-8, trimmed, read as
// JSON (compared with the JSON library) and taken as a result or an event.

#include <QList>
#include <QString>

#include "core/action.h"
#include "core/json_reader.h"
#include "core/line_splitter.h"
#include "fuzz_check.h"

using namespace ovra;

namespace {

constexpr qsizetype kCap = 4096;

std::string show(QByteArrayView bytes)
{
    return QByteArray(bytes.data(), bytes.size()).toPercentEncoding().toStdString();
}

void readLine(QByteArrayView line)
{
    FUZZ_CHECK(line.size() <= kCap, "a line past the cap: " + std::to_string(line.size()));
    FUZZ_CHECK(!line.contains('\n') && !line.contains('\r'), "a line holds a break: " + show(line));
    const bool valid = isValidUtf8(line);
    const QByteArray again = QString::fromUtf8(line).toUtf8();
    FUZZ_CHECK(valid == (again == line), "UTF-8 check disagrees with Qt: " + show(line));
    if (!valid)
        return;

    const QByteArrayView text = trimLine(line);
    // The library takes a NUL byte for the end of its input; the JSON grammar allows none.
    std::optional<Json> expected;
    if (!text.contains('\0')) {
        Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
        if (!parsed.is_discarded())
            expected = std::move(parsed);
    }
    Json json;
    try {
        json = readJson(text);
    } catch (const JsonReadError &e) {
        // Only nesting past the reader's limit may be refused where the library reads it.
        FUZZ_CHECK(!expected || std::string_view(e.what()).find("deep") != std::string_view::npos,
                   std::string("refused what the library reads: ") + e.what() + ": " + show(text));
        return;
    }
    FUZZ_CHECK(expected, "read what the library refuses: " + show(text));
    FUZZ_CHECK(json == *expected && json.type() == expected->type(),
               "reads differently from the library: " + show(text));

    try {
        ActionResult result = ActionResult::fromJson(std::move(json));
        if (result.isEvent())
            (void)CoreEvent::fromJson(std::move(result.data));
        else
            (void)toResult(result);
    } catch (const std::exception &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype step = 1 + data[0] % 64;
    const QByteArrayView stream(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);

    QList<QByteArray> whole;
    LineSplitter oneRead(kCap);
    const auto collectWhole = [&](QByteArrayView line) { whole << line.toByteArray(); };
    oneRead.feed(stream, collectWhole);
    oneRead.finish(collectWhole);

    QList<QByteArray> pieces;
    LineSplitter manyReads(kCap);
    const auto collectPieces = [&](QByteArrayView line) { pieces << line.toByteArray(); };
    for (qsizetype at = 0; at < stream.size(); at += step)
        manyReads.feed(stream.sliced(at, std::min(step, stream.size() - at)), collectPieces);
    manyReads.finish(collectPieces);

    FUZZ_CHECK(whole == pieces && oneRead.overflowed() == manyReads.overflowed(),
               "lines depend on the read size " + std::to_string(step));
    for (const QByteArray &line : whole)
        readLine(line);
    return 0;
}
