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

// A body-medium text in the card's foreground colour; its font follows the theme's text scale.
QLabel *bodyLabel(LocalText text)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    localizeText(label, std::move(text));
    label->setFont(theme().bodyMedium().font);
    // Cheap on every step of a theme blend: setting an equal font does nothing.
    QObject::connect(&theme(), &Theme::changed, label,
                     [label] { label->setFont(theme().bodyMedium().font); });
    return label;
}

// Padding 12 around a row of minimal width, centred in the card as a button centres its
// content; icon (size 20, as every icon in a card) and label may both shrink.
QWidget *infoContent(LocalText text, const QIcon &icon)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(0);
    row->addStretch(1);
    auto *iconView = new IconView(icon, 20);
    iconView->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(iconView);
    row->addSpacing(8);
    QLabel *label = bodyLabel(std::move(text));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    label->setWordWrap(true);
    row->addWidget(label);
    row->addStretch(1);
    return content;
}

QWidget *textContent(LocalText text)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(12, 12, 12, 12);
    row->addWidget(bodyLabel(std::move(text)), 0, Qt::AlignCenter);
    return content;
}

} // namespace

SettingInfoCard::SettingInfoCard(LocalText label, const QIcon &icon, bool selected,
                                 std::function<void()> onPressed, QWidget *parent)
    : CommonCard(infoContent(std::move(label), icon), cardOptions(selected, std::move(onPressed)),
                 parent)
{}

SettingInfoCard::SettingInfoCard(const Info &info, bool selected, std::function<void()> onPressed,
                                 QWidget *parent)
    : SettingInfoCard(info.label, info.icon, selected, std::move(onPressed), parent)
{}

SettingTextCard::SettingTextCard(LocalText text, bool selected, std::function<void()> onPressed,
                                 QWidget *parent)
    : CommonCard(textContent(std::move(text)), cardOptions(selected, std::move(onPressed)), parent)
{}

} // namespace ovra::ui

// Compiled here rather than with every other moc file of the library.
#include "moc_setting.cpp"
