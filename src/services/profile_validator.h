#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ovra {

class CoreController;

// Checks a profile's configuration before it is stored.
class ProfileValidator
{
public:
    virtual ~ProfileValidator() = default;
    // Empty text when the configuration is valid, else the reason.
    virtual QCoro::Task<QString> validateConfigFormBytes(QByteArray bytes) = 0;
};

// Has the core check the configuration (through a temporary file under the home folder).
class CoreProfileValidator : public ProfileValidator
{
public:
    explicit CoreProfileValidator(CoreController &controller);
    QCoro::Task<QString> validateConfigFormBytes(QByteArray bytes) override;

private:
    CoreController &m_controller;
};

} // namespace ovra
