#pragma once

#include <QString>

#include "common/traffic_unit.h"

// How numbers, byte counts and prices are written, and how sizes follow the text scale.
// Rounding is half away from zero on the exact value of the number (0.25 gives 0.3, 0.15,
// held as 0.1499..., gives 0.1).

namespace ovra {

// The display form of an amount of traffic: value text and unit ("1.5" and KB).
struct TrafficParts
{
    QString value;
    TrafficUnit unit = TrafficUnit::B;

    // The value followed directly by the unit: "1.5KB".
    QString show() const;

    bool operator==(const TrafficParts &) const = default;
};

struct NumExt
{
    // One decimal, then trailing zeros and a trailing point removed: 1.0 gives "1", 0.5 "0.5".
    static QString fixed(double value);

    // Divided by 1024 while at least 1024, at most 4 times; the value text is `fixed`.
    static TrafficParts traffic(double bytes);

    // The size scaled with half the text scale beyond 1: factor 1.4 scales by 1.2.
    static double ap(double value, double textScaleFactor);
    // The same with the text scale factor of the current theme.
    static double ap(double value);
};

// The current theme's effective text scale factor (1 until the theme manager sets it).
double currentTextScaleFactor();
void setCurrentTextScaleFactor(double factor);

// Cents as a price text: 1990 gives "19.9", 2000 "20", 1 "0.01".
QString cenToYuanStr(double cents);
// The same rules without the division: 19.9 gives "19.9", 20.0 "20".
QString priceFormat(double amount);

// The number with exactly `digits` decimals, rounded half away from zero.
QString fixedDecimals(double value, int digits);

} // namespace ovra
