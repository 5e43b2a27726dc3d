#include "ui/widgets/setting.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/widgets/icon.h"
#include "ui/widgets/theme.h"

namespace ovra::ui {

namespace {

CommonCardOptions cardOptions(bool selected, std::function<void()> onPressed)
{
    CommonCardOptions options;
    options.type = CommonCardType::plain;
    options.selected = selected;
    options.onPressed = std::move(onPressed);
    return options;
}

QLabel *bodyLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(theme().bodyMedium().font);
    return label;
}

QWidget *infoContent(const Info &info)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(new IconView(info.icon, 24));
    row->addWidget(bodyLabel(info.label), 1);
    return content;
}

QWidget *textContent(const QString &text)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(12, 12, 12, 12);
    row->addWidget(bodyLabel(text));
    return content;
}

} // namespace

SettingInfoCard::SettingInfoCard(const Info &info, bool selected, std::function<void()> onPressed,
                                 QWidget *parent)
    : CommonCard(infoContent(info), cardOptions(selected, std::move(onPressed)), parent)
{}

SettingTextCard::SettingTextCard(const QString &text, bool selected,
                                 std::function<void()> onPressed, QWidget *parent)
    : CommonCard(textContent(text), cardOptions(selected, std::move(onPressed)), parent)
{}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_setting.cpp"
