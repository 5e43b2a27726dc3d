#pragma once

#include <stdexcept>

namespace ovra {

// A platform facility failed or is missing; the message is shown as is.
class PlatformError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace ovra
