/*
 * Gives the no-service client its three coroutines, each of which simply finishes with false.
 */
#include "core/helper_service_client.h"

namespace ovra {

QCoro::Task<bool> NoHelperService::ping()
{
    co_return false;
}

QCoro::Task<bool> NoHelperService::startCore(QString, QString)
{
    co_return false;
}

QCoro::Task<bool> NoHelperService::stopCore()
{
    co_return false;
}

} // namespace ovra
