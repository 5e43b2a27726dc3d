#pragma once

#include <QString>

namespace ovra {

// Start at login: one per-user entry named "Ovra" that runs the executable with no arguments.
class AutoLaunch
{
public:
    // The name "Ovra" and this executable's path unless given.
    explicit AutoLaunch(QString name = QStringLiteral("Ovra"), QString executable = {});

    bool isEnable() const;
    bool enable() const;
    bool disable() const;
    // Switches the entry to `wanted` when it differs; failures are not reported.
    void updateStatus(bool wanted) const;

    const QString &executable() const { return m_executable; }

private:
    QString m_name;
    QString m_executable;
};

AutoLaunch &autoLaunch();

// Registers every scheme of kUrlSchemes, in order, for this executable. Throws PlatformError
// when an entry cannot be written.
void registerUrlSchemes(const QString &executable);

} // namespace ovra
