/*
 * Builds the about page: the program's icon beside its brand and version, and a short description
 * below them, inside a list and a titled scaffold. Labels take their look from the theme's text
 * roles and take it again on every theme change. WrapLine places the icon and the name column on
 * one line while they fit and moves the column under the icon when the page is narrower. Its
 * height comes from heightForWidth, so the layout above must ask it at the real width. AboutView
 * hands LocalizedPage a function that rebuilds the whole content from the same context.
 */
#include "ui/settings/about_view.h"

#include <QScrollArea>

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "ui/widgets/localized_page.h"
#include "ui/widgets/app_icon.h"
#include "ui/widgets/list.h"
#include "ui/widgets/scaffold.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {
namespace {

// The program's icon from the assets beside the program.
QPixmap programIcon()
{
    return appIconPixmap(128);
}

// The style is applied once now and again on each theme change; the label is the connection's
// context object, so the connection ends when the label is destroyed.
QLabel *styledLabel(const QString &text, TextRole role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    const auto style = [label, role] { theme().text(role).applyTo(label); };
    style();
    QObject::connect(&theme(), &Theme::changed, label, style);
    return label;
}

// Its widgets side by side, each line's items centred on each other; what does not fit moves to
// the next line.
class WrapLine : public QWidget
{
public:
    explicit WrapLine(int spacing, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_spacing(spacing)
    {
        // Height-for-width lets the parent layout ask heightForWidth, which is where the wrapped
        // height comes from.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void addWidget(QWidget *widget)
    {
        // Reparenting puts the widget under this line's own placement; updateGeometry makes the
        // parent layout ask the sizes again.
        widget->setParent(this);
        m_items << widget;
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override
    {
        // The hint is every item side by side, e.g. items of 88 and 120 with spacing 16 give 224,
        // and the height of that one line.
        int width = 0;
        for (QWidget *item : m_items)
            width += item->sizeHint().width() + (width > 0 ? m_spacing : 0);
        return {width, place(width, false)};
    }
    // The height comes from heightForWidth.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Only a resize moves the children; the size queries call place with apply false and only
        // measure.
        place(width(), true);
    }

private:
    // Fills lines left to right and returns the summed line heights; with apply set it also moves
    // each item to its place.
    int place(int width, bool apply) const
    {
        struct Placed
        {
            QWidget *item;
            int width;
            int height;
        };
        int top = 0;
        QList<Placed> line;
        // A line is as tall as its tallest item and each item is centred in it, e.g. an 88-high
        // icon beside a 40-high column puts the column 24 down.
        auto finish = [&] {
            int height = 0;
            for (const Placed &p : line)
                height = std::max(height, p.height);
            int x = 0;
            for (const Placed &p : line) {
                if (apply)
                    p.item->setGeometry(x, top + (height - p.height) / 2, p.width, p.height);
                x += p.width + m_spacing;
            }
            top += height;
            line.clear();
        };
        int x = 0;
        for (QWidget *item : m_items) {
            // An item is never wider than the line, and never less than 1 wide when the width is
            // 0, so a wrapping label is measured at a width it can have.
            const int w = std::min(item->sizeHint().width(), std::max(width, 1));
            const int h = item->hasHeightForWidth() ? item->heightForWidth(w)
                                                    : item->sizeHint().height();
            // An item moves to the next line only when the current line already holds something,
            // so each line has at least one item.
            if (!line.isEmpty() && x + m_spacing + w > width) {
                finish();
                x = 0;
            }
            x += (line.isEmpty() ? 0 : m_spacing) + w;
            line.push_back({item, w, h});
        }
        finish();
        return top;
    }

    QList<QWidget *> m_items;
    int m_spacing;
};

QWidget *aboutTile(const QString &version)
{
    auto *tile = new QWidget;
    tile->setObjectName(QStringLiteral("aboutTile"));
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(0);

    auto *line = new WrapLine(16, tile);
    line->setObjectName(QStringLiteral("aboutLine"));
    auto *icon = new QLabel(tile);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    const qreal ratio = tile->devicePixelRatioF();
    // Scaled in device pixels and then marked with the ratio, so it shows 64 logical pixels wide
    // without blur on high-density screens.
    QPixmap picture = programIcon().scaled(QSize(64, 64) * ratio, Qt::KeepAspectRatio,
                                  Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    icon->setPixmap(picture);
    // The fixed 88 leaves 12 pixels around the 64-pixel picture.
    icon->setFixedSize(64 + 24, 64 + 24);
    icon->setAlignment(Qt::AlignCenter);
    line->addWidget(icon);

    auto *namesBox = new QWidget(tile);
    auto *names = new QVBoxLayout(namesBox);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    auto *brand = styledLabel(QStringLiteral("Ovra"), TextRole::headlineSmall, tile);
    brand->setObjectName(QStringLiteral("aboutBrand"));
    auto *versionLabel = styledLabel(version, TextRole::labelLarge, tile);
    versionLabel->setObjectName(QStringLiteral("aboutVersion"));
    names->addWidget(brand);
    names->addWidget(versionLabel);
    line->addWidget(namesBox);
    column->addWidget(line);
    column->addSpacing(24);
    auto *desc = styledLabel(appLocalizations.desc(), TextRole::bodySmall, tile);
    desc->setObjectName(QStringLiteral("aboutDesc"));
    column->addWidget(desc);
    return tile;
}

// The page's content, built again on a language change.
QWidget *aboutContent(const ViewModelContext &state)
{
    ToolsViewModel model(state);
    auto *gap = new QWidget;
    gap->setFixedHeight(12);
    // The 12-pixel gap is a list entry of its own under the tile.
    QWidget *list = generateListView({aboutTile(model.version()), gap});
    auto *body = new QWidget;
    auto *box = new QVBoxLayout(body);
    box->setContentsMargins(0, 16, 0, 16);
    box->addWidget(list);
    return new BaseScaffold(appLocalizations.about(), body);
}

} // namespace

// The context is captured by value, so each rebuild reads from its own copy.
AboutView::AboutView(const ViewModelContext &state, QWidget *parent)
    : LocalizedPage([state] { return aboutContent(state); }, parent)
{}

} // namespace ovra::ui
