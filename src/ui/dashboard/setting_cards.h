#pragma once

#include <QWidget>

#include "viewmodel/dashboard/setting_cards_view_model.h"

// The cards that change settings: the outbound mode as radio rows and as a segmented bar, and
// the TUN, system-proxy and VPN switches with their option sheets.

namespace ovra::ui {

class CommonSwitch;
class CommonTabBar;
class RadioGroup;

class OutboundModeCard : public QWidget
{
    Q_OBJECT

public:
    explicit OutboundModeCard(const ViewModelContext &context, QWidget *parent = nullptr);

    OutboundModeViewModel *model() const { return m_model; }
    RadioGroup *group() const { return m_group; }

private:
    OutboundModeViewModel *m_model;
    RadioGroup *m_group;
};

class OutboundModeV2Card : public QWidget
{
    Q_OBJECT

public:
    explicit OutboundModeV2Card(const ViewModelContext &context, QWidget *parent = nullptr);

    OutboundModeViewModel *model() const { return m_model; }
    CommonTabBar *tabBar() const { return m_bar; }

private:
    void applyMode();

    OutboundModeViewModel *m_model;
    CommonTabBar *m_bar;
};

class SwitchCard : public QWidget
{
    Q_OBJECT

public:
    SwitchCard(const ViewModelContext &context, SwitchCardViewModel::Kind kind,
               QWidget *parent = nullptr);

    SwitchCardViewModel *model() const { return m_model; }
    CommonSwitch *toggle() const { return m_switch; }
    // The card's own press: opens the option sheet.
    void openSheet();

private:
    ViewModelContext m_context;
    SwitchCardViewModel *m_model;
    CommonSwitch *m_switch;
};

} // namespace ovra::ui
