#pragma once

#include <stdexcept>

#include <QByteArrayView>

#include "model/record.h"

// A strict JSON reader for the lines of the core link. It accepts what the JSON grammar accepts
// and builds the same ordered values as `Json::parse` (non-negative integers unsigned, negative
// ones signed, a repeated key keeping its first place and its last value), at several times the
// speed: the link reads every line of the core on the event loop.

namespace ovra {

class JsonReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One JSON value, with nothing but white space around it. Throws JsonReadError.
Json readJson(QByteArrayView text);

} // namespace ovra
