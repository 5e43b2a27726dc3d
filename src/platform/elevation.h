#pragma once

#include <memory>

#include <QString>

namespace ovra {

// Starting a program with administrator rights through the shell's "runas" verb.
class Elevation
{
public:
    virtual ~Elevation() = default;
    // Starts `program` with the command-line `arguments` elevated, without waiting for it, and
    // answers the shell's result code: above 32 is success; a declined prompt gives less.
    virtual int runas(const QString &program, const QString &arguments) = 0;
};

std::shared_ptr<Elevation> elevation();
void setElevation(std::shared_ptr<Elevation> instance);

std::shared_ptr<Elevation> createPlatformElevation();

} // namespace ovra
