/*
 * Converts between 8-bit sRGB, linear sRGB and CIE XYZ with a fixed 3×3 matrix and its inverse,
 * and derives CIE L* and L*a*b* from Y and XYZ. Linear and XYZ values share a 0 to 100 scale, so Y
 * of opaque white is 100. The ARGB conversions chain through these steps (ARGB to linear to XYZ
 * and back), dropping alpha on the way in and setting it to 255 on the way out.
 */
#include "state/color/color_math.h"

#include <algorithm>
#include <cmath>

namespace ovra::color {

namespace {

// Linear sRGB to XYZ (rows give X, Y and Z).
constexpr Mat3 kXyzFromLinrgb{{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};

constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

// Cube root above kEpsilon and a straight line below it, so the two pieces meet and L* stays
// finite near black.
double labF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16) / 116;
}

double labInvF(double ft)
{
    const double ft3 = ft * ft * ft;
    return ft3 > kEpsilon ? ft3 : (116 * ft - 16) / kKappa;
}

} // namespace

Mat3 inverted(const Mat3 &m)
{
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    // The adjugate divided by the determinant; callers must pass an invertible matrix.
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {{
        {(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
        {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
        {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det},
    }};
}

Vec3 multiply(const Mat3 &m, const Vec3 &v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

double sanitizeDegrees(double degrees)
{
    // fmod keeps the sign, so -30 comes back as -30 and becomes 330; a tiny negative value can
    // round to exactly 360 after the addition, which the last line maps to 0.
    degrees = std::fmod(degrees, 360.0);
    if (degrees < 0)
        degrees += 360.0;
    return degrees >= 360.0 ? 0.0 : degrees;
}

double differenceDegrees(double a, double b)
{
    // Example: 350 and 10 give |340 - 180| = 160, so 180 - 160 = 20.
    return 180.0 - std::abs(std::abs(a - b) - 180.0);
}

double linearized(int channel)
{
    const double normalized = channel / 255.0;
    // Linear segment at the dark end, power 2.4 above it; channel 255 gives 1.0 and so exactly
    // 100.
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

int delinearized(double linear)
{
    const double normalized = linear / 100.0;
    const double encoded = normalized <= 0.0031308
                               ? normalized * 12.92
                               : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    // Out-of-range input, such as negatives from an XYZ outside sRGB, ends up below 0 or above 255
    // and is clamped; 100 gives exactly 255.
    return std::clamp(static_cast<int>(std::lround(encoded * 255.0)), 0, 255);
}

Vec3 xyzFromLinrgb(const Vec3 &linrgb)
{
    return multiply(kXyzFromLinrgb, linrgb);
}

Vec3 linrgbFromXyz(const Vec3 &xyz)
{
    // The inverse is computed once, on first call, and reused.
    static const Mat3 inverse = inverted(kXyzFromLinrgb);
    return multiply(inverse, xyz);
}

Vec3 linrgbFromArgb(Argb argb)
{
    return {linearized(redOf(argb)), linearized(greenOf(argb)), linearized(blueOf(argb))};
}

Argb argbFromLinrgb(const Vec3 &linrgb)
{
    return argb(255, delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

Vec3 xyzFromArgb(Argb argb)
{
    return xyzFromLinrgb(linrgbFromArgb(argb));
}

Argb argbFromXyz(const Vec3 &xyz)
{
    return argbFromLinrgb(linrgbFromXyz(xyz));
}

double yFromLstar(double lstar)
{
    return 100.0 * labInvF((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    return 116.0 * labF(y / 100.0) - 16.0;
}

double lstarFromArgb(Argb argb)
{
    return lstarFromY(xyzFromArgb(argb)[1]);
}

Argb argbFromLstar(double lstar)
{
    const int grey = delinearized(yFromLstar(lstar));
    return argb(255, grey, grey, grey);
}

Vec3 labFromArgb(Argb argb)
{
    const Vec3 xyz = xyzFromArgb(argb);
    const double fx = labF(xyz[0] / kWhitePointD65[0]);
    const double fy = labF(xyz[1] / kWhitePointD65[1]);
    const double fz = labF(xyz[2] / kWhitePointD65[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

} // namespace ovra::color
