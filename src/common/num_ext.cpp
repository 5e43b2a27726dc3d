/*
 * Formats numbers, byte counts and prices as text, and scales sizes by a shared text scale factor.
 * Each text path rounds through fixedDecimals, then tidies the result with trimFraction and
 * dropNegativeZero. The factor lives in one process-wide atomic: setCurrentTextScaleFactor writes
 * it, and each ap call without a factor reads it.
 */
#include "common/num_ext.h"

#include <atomic>
#include <charconv>
#include <cmath>

namespace ovra {

namespace {

std::atomic<double> &textScaleStore()
{
    // Relaxed ordering is enough because the factor is read on its own, with no other data that
    // must be seen together with it.
    static std::atomic<double> factor{1.0};
    return factor;
}

QString toFixedChars(double value, int digits)
{
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
    return QString::fromLatin1(buf, res.ptr - buf);
}

// Drops trailing zeros, then a trailing point, when the text has a point.
QString trimFraction(QString text)
{
    if (!text.contains(QLatin1Char('.')))
        return text;
    qsizetype end = text.size();
    // Example: "1.50" ends as "1.5", and "2.00" loses both zeros and then the point, giving "2".
    while (end > 0 && text[end - 1] == QLatin1Char('0'))
        --end;
    if (end > 0 && text[end - 1] == QLatin1Char('.'))
        --end;
    text.truncate(end);
    return text;
}

// "-0" after rounding a tiny negative number reads as a sign error: write "0".
QString dropNegativeZero(QString text)
{
    // Example: fixed(-0.04) gives "-0.0", which is trimmed to "-0" and returned here as "0";
    // "-0.5" keeps its sign.
    if (text.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (qsizetype i = 1; i < text.size(); ++i)
            if (text[i] != QLatin1Char('0') && text[i] != QLatin1Char('.'))
                allZero = false;
        if (allZero)
            text.remove(0, 1);
    }
    return text;
}

QString priceText(double value)
{
    // Whole numbers below 9e15 convert to qint64 exactly and print with no fraction, so 20.0 gives
    // "20" and -0.0 gives "0". Any other value takes two decimals and is trimmed: 19.9 gives
    // "19.90", then "19.9".
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 9.0e15)
        return dropNegativeZero(QString::number(static_cast<qint64>(value)));
    return dropNegativeZero(trimFraction(fixedDecimals(value, 2)));
}

} // namespace

QString fixedDecimals(double value, int digits)
{
    if (!std::isfinite(value))
        return std::isnan(value)
                   ? QStringLiteral("NaN")
                   : (value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity"));
    // to_chars rounds the exact binary value correctly but breaks exact ties to even; an exact
    // tie shows as a product with a fraction of exactly one half that was computed without
    // rounding.
    const double scale = std::pow(10.0, digits);
    const double scaled = value * scale;
    // Example with digits 1: 0.25 scales to exactly 2.5 with no rounding error, so the tie goes to
    // 3 and the text is "0.3", where to_chars alone gives "0.2". 0.15 reaches 1.5 only after
    // rounding, so fma leaves a residue and the result stays "0.1".
    if (std::fma(value, scale, -scaled) == 0.0 && std::abs(scaled) < 0x1p52 &&
        std::abs(scaled - std::trunc(scaled)) == 0.5) {
        const double away = std::trunc(scaled) + (scaled > 0 ? 1.0 : -1.0);
        return toFixedChars(away / scale, digits);
    }
    return toFixedChars(value, digits);
}

QString TrafficParts::show() const
{
    return value + QString::fromStdString(enumName(unit));
}

QString NumExt::fixed(double value)
{
    return dropNegativeZero(trimFraction(fixedDecimals(value, 1)));
}

TrafficParts NumExt::traffic(double bytes)
{
    int divisions = 0;
    // Example: 1536 bytes divides once to 1.5, giving "1.5" and unit index 1. The cap of 4
    // divisions keeps the index at most 4.
    while (bytes >= 1024 && divisions < 4) {
        bytes /= 1024;
        ++divisions;
    }
    return TrafficParts{fixed(bytes), static_cast<TrafficUnit>(divisions)};
}

double NumExt::ap(double value, double textScaleFactor)
{
    return value * (1 + (textScaleFactor - 1) * 0.5);
}

double NumExt::ap(double value)
{
    return ap(value, currentTextScaleFactor());
}

double currentTextScaleFactor()
{
    return textScaleStore().load(std::memory_order_relaxed);
}

void setCurrentTextScaleFactor(double factor)
{
    textScaleStore().store(factor, std::memory_order_relaxed);
}

QString cenToYuanStr(double cents)
{
    return priceText(cents / 100);
}

QString priceFormat(double amount)
{
    return priceText(amount);
}

} // namespace ovra
