#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QWidget>

namespace ovra::ui {

class CommonCard;

// A row of a rounded group: top corners rounded (24) when first, bottom ones when last, a
// divider below unless last or a decorator.
class CommonInputListItem : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        bool isDecorator = false;
        bool isFirst = false;
        bool isLast = false;
        QWidget *title = nullptr;
        QWidget *subtitle = nullptr;
        QWidget *trailing = nullptr;
        bool selected = false;
        std::function<void()> onTap;
    };

    explicit CommonInputListItem(Options options, QWidget *parent = nullptr);

    CommonCard *card() const { return m_card; }
    bool hasDivider() const { return m_divider != nullptr; }
    // The outline's corner radii: top and bottom (0 = square); none for a decorator.
    std::optional<std::pair<int, int>> cornerRadii() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Options m_options;
    CommonCard *m_card;
    QWidget *m_divider = nullptr;
};

class CommonSelectedInputListItem : public CommonInputListItem
{
    Q_OBJECT

public:
    struct Options
    {
        bool selected = false;
        bool selecting = false;
        QWidget *title = nullptr;
        QWidget *subtitle = nullptr;
        std::function<void()> onSelect;
        std::function<void()> onEdit;
        bool isFirst = false;
        bool isLast = false;
        bool isDecorator = false;
    };

    explicit CommonSelectedInputListItem(Options options, QWidget *parent = nullptr);

private:
    static CommonInputListItem::Options convert(Options options);
};

} // namespace ovra::ui
