// Opening a 50,000-line profile in the code editor page: building the page with the text and
// the YAML highlighting, and its first frame, as the median of a few runs.

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include "ui/editor/editor_page.h"
#include "ui/widgets/app_fonts.h"

using namespace ovra;
using namespace ovra::ui;

namespace {

// A profile of proxies and rules, `lines` lines long.
QString profileText(int lines)
{
    QString text;
    text.reserve(lines * 48);
    text += QStringLiteral("mixed-port: 7890\nmode: rule\nproxies:\n");
    int line = 3;
    for (int i = 0; line < lines / 2; ++i, line += 4)
        text += QStringLiteral("  - name: \"node-%1\"\n    type: ss\n    server: 10.0.%2.%3\n"
                               "    port: %4\n")
                    .arg(i)
                    .arg(i / 250 % 250)
                    .arg(i % 250)
                    .arg(10000 + i % 5000);
    text += QStringLiteral("rules:\n");
    for (++line; line < lines; ++line)
        text += QStringLiteral("  - DOMAIN-SUFFIX,site-%1.example,Proxy # rule %1\n").arg(line);
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app_fonts::load();
    const QString text = profileText(50000);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        EditorPage::Options options;
        options.title = QStringLiteral("profile");
        options.text = text;
        options.languages = {Language::yaml};
        auto *page = new EditorPage(options);
        page->resize(1200, 800);
        page->show();
        // The first frame, highlighting of the visible lines included.
        const QImage frame = page->grab().toImage();
        times.push_back(timer.nsecsElapsed() / 1e6);
        if (frame.isNull())
            return 1;
        delete page;
        app.processEvents();
    }
    std::sort(times.begin(), times.end());
    std::printf("editor_open_50k_lines_ms: %.1f ms\n", times[times.size() / 2]);
    std::printf("editor_open_50k_lines_max_ms: %.1f ms\n", times.back());
    return 0;
}
