/*
 * Supplies the building blocks for sectioned lists. These are a section header with a localized
 * title and trailing actions, a thin indented divider, a helper that joins items into a section,
 * builders for scroll areas, and a scroll-position keeper. Header labels are styled from the theme
 * and restyled on every Theme::changed. keepScrollPosition stores positions in a function-local
 * static map. They therefore last for the whole run and are shared by every area that uses the
 * same key.
 */
#include "ui/widgets/list_header.h"
#include "ui/widgets/list.h"

#include <map>
#include <memory>
#include <optional>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "common/layout.h"
#include "ui/widgets/card.h"
#include "ui/widgets/color_scheme_box.h"
#include "ui/widgets/common_check_box.h"
#include "ui/widgets/common_radio.h"
#include "ui/widgets/common_switch.h"
#include "ui/widgets/icon.h"
#include "ui/widgets/input.h"
#include "ui/widgets/open_container.h"
#include "ui/widgets/scaffold.h" // sheet.h uses its app bar type
#include "ui/widgets/scroll.h"
#include "ui/widgets/sheet.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

QMargins listHeaderPadding()
{
    theme(); // the text scale is in force before the first read fixes the padding
    return ovra::listHeaderPadding().toMargins();
}

ListHeader::ListHeader(LocalText title, QList<QWidget *> actions,
                       std::optional<QMargins> padding, QWidget *parent)
    : QWidget(parent)
    , m_padding(padding.value_or(listHeaderPadding()))
{
    auto *row = new QHBoxLayout(this);
    // The header's padding becomes the row's margins; m_padding keeps a copy for padding().
    row->setContentsMargins(m_padding);
    row->setSpacing(0);
    auto *label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    localizeText(label, std::move(title));
    // The style runs once now and again on each theme change. The label is the connection's
    // context, so the connection ends when the label is deleted.
    const auto style = [label] {
        TextStyle s = theme().labelLarge().withColor(&SchemeColors::onSurfaceVariant).toLight();
        s.font.setWeight(QFont::DemiBold);
        s.applyTo(label);
    };
    style();
    connect(&theme(), &Theme::changed, label, style);
    row->addWidget(label, 1, Qt::AlignLeft | Qt::AlignVCenter);
    auto *end = new QHBoxLayout;
    end->setSpacing(0);
    for (QWidget *action : actions)
        end->addWidget(action);
    end->addSpacing(8);
    row->addLayout(end);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

namespace {

class Divider : public QWidget
{
public:
    Divider(int indent, int endIndent)
        : m_indent(indent)
        , m_end(endIndent)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The line spans the width minus both indents; for example, width 300, indent 16 and end
        // indent 0 give a 284-pixel line starting at x 16.
        p.fillRect(QRect(m_indent, 0, width() - m_indent - m_end, 1),
                   schemeColorsOf(this).outlineVariant);
    }

private:
    int m_indent;
    int m_end;
};

} // namespace

QWidget *listDivider(int indent, int endIndent)
{
    return new Divider(indent, endIndent);
}

QList<QWidget *> generateSection(QList<QWidget *> items, bool isFirst,
                                 std::optional<LocalText> title)
{
    QList<QWidget *> out;
    // With no items, the section is empty and gets no header either.
    if (items.isEmpty())
        return out;
    if (title) {
        QMargins padding = listHeaderPadding();
        // A first section replaces the default top padding with ap(8), rounded to whole pixels.
        if (isFirst)
            padding.setTop(int(std::round(theme().ap(8))));
        out.push_back(new ListHeader(std::move(*title), {}, padding));
    }
    // Dividers go only between items: three items yield item, divider, item, divider, item.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out.push_back(listDivider());
        out.push_back(items[i]);
    }
    return out;
}

QScrollArea *generateListView(QList<QWidget *> items)
{
    auto *area = new QScrollArea;
    fillListView(area, std::move(items));
    return area;
}

void fillListView(QScrollArea *area, QList<QWidget *> items)
{
    // A resizable widget lets the body follow the viewport width.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    for (QWidget *item : items)
        column->addWidget(item);
    // The trailing stretch keeps the items packed at the top when they are shorter than the
    // viewport.
    column->addStretch(1);
    area->setWidget(body);
    BaseScrollBehavior::apply(area);
}

void keepScrollPosition(QAbstractScrollArea *area, const QString &key)
{
    static std::map<QString, int> positions;
    QScrollBar *bar = area->verticalScrollBar();
    const auto saved = positions.find(key);
    // The saved position waits until the list is long enough to take it.
    auto pending = std::make_shared<std::optional<int>>();
    // Only a positive saved position is restored; zero needs no restoring.
    if (saved != positions.end() && saved->second > 0)
        *pending = saved->second;
    // The range can grow in steps while rows lay out. For example, with 600 saved, a maximum of
    // 400 waits, and a later maximum of 700 sets 600. That setValue then fires valueChanged, which
    // clears the pending value.
    QObject::connect(bar, &QScrollBar::rangeChanged, area, [bar, pending](int, int max) {
        if (*pending && max >= **pending)
            bar->setValue(**pending);
    });
    // Any scroll, including the user's own, clears the pending restore so a later range change
    // cannot move the list back. The new value is stored under the key.
    QObject::connect(bar, &QScrollBar::valueChanged, area, [key, pending](int value) {
        pending->reset();
        positions[key] = value;
    });
}

} // namespace ovra::ui
