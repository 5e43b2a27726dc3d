#pragma once

#include "app/detection_state.h"

namespace ovra::test {

// An IP check that answers "no address" at once and counts how often it was asked.
class CountingIpChecker : public IpChecker
{
public:
    int calls = 0;
    QCoro::Task<Result<IpInfo>> checkIp(std::shared_ptr<CancelToken>) override
    {
        ++calls;
        co_return Result<IpInfo>::success(std::nullopt);
    }
};

} // namespace ovra::test
