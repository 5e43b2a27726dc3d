#pragma once

#include <QList>
#include <QObject>

#include "model/enums.h"
#include "viewmodel/view_model_context.h"

namespace ovra {

// The outbound-mode cards: the current mode of the user's core settings, and the choice
// between rule and global (direct is never offered here, though it may be current).
class OutboundModeViewModel : public QObject
{
    Q_OBJECT

public:
    explicit OutboundModeViewModel(const ViewModelContext &context, QObject *parent = nullptr);

    static QList<Mode> offeredModes() { return {Mode::rule, Mode::global}; }
    Mode mode() const { return m_mode; }
    // Through the controller, also when the mode is already current.
    void choose(Mode mode);

signals:
    void modeChanged();

private:
    ViewModelContext m_context;
    Mode m_mode = Mode::rule;
};

// One switch card: the TUN flag of the core settings, the system-proxy flag of the network
// settings, or the VPN flag of the VPN settings. A switch writes that one field at once.
class SwitchCardViewModel : public QObject
{
    Q_OBJECT

public:
    enum class Kind
    {
        tun,
        systemProxy,
        vpn,
    };

    SwitchCardViewModel(const ViewModelContext &context, Kind kind, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    bool value() const { return m_value; }
    void setValue(bool value);

signals:
    void valueChanged();

private:
    bool read() const;

    ViewModelContext m_context;
    Kind m_kind;
    bool m_value = false;
};

} // namespace ovra
