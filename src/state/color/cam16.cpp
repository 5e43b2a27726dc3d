/*
 * Converts colors to and from CAM16 appearance values under given viewing conditions.
 * ViewingConditions::make computes the per-condition factors once, and standard() caches one set
 * built from the D65 white. fromXyz runs the forward model: cone responses, adaptation, then hue,
 * lightness J, chroma and the derived Q, M, s and J*, a*, b*. fromJch builds the same fields from
 * J, chroma and hue, and toXyz reverses the forward model through the inverse of kM16.
 */
#include "state/color/cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ovra::color {

namespace {

// XYZ to the CAM16 cone space.
constexpr Mat3 kM16{{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};

double lerp(double a, double b, double t)
{
    return a + (b - a) * t;
}

constexpr double kRadians = std::numbers::pi / 180.0;

// Post-adaptation compression of one cone response.
double adapted(double component, double fl)
{
    const double af = std::pow(fl * std::abs(component) / 100.0, 0.42);
    // copysign keeps negative cone responses negative, and the magnitude stays below 400 because
    // af / (af + 27.13) is below 1.
    return std::copysign(400.0 * af / (af + 27.13), component);
}

double unadapted(double component, double fl)
{
    // The inverse of adapted(); a magnitude above 400 would make the base negative, so it is
    // clamped to 0 before pow.
    const double base = std::max(0.0, 27.13 * std::abs(component) / (400.0 - std::abs(component)));
    return std::copysign(100.0 / fl * std::pow(base, 1.0 / 0.42), component);
}

Vec3 adaptedCones(const Vec3 &xyz, const ViewingConditions &vc)
{
    const Vec3 cones = multiply(kM16, xyz);
    return {adapted(vc.rgbD[0] * cones[0], vc.fl), adapted(vc.rgbD[1] * cones[1], vc.fl),
            adapted(vc.rgbD[2] * cones[2], vc.fl)};
}

} // namespace

ViewingConditions ViewingConditions::make(const Vec3 &whitePoint, double adaptingLuminance,
                                          double backgroundLstar, double surround, bool discounting)
{
    ViewingConditions vc;
    const Vec3 white = multiply(kM16, whitePoint);
    const double f = 0.8 + surround / 10.0;
    // The surround picks the interpolation: surround 2 gives f = 1.0 and c = 0.69, while surround
    // 0 gives f = 0.8 and c = 0.525.
    vc.c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0) : lerp(0.525, 0.59, (f - 0.8) * 10.0);
    double d =
        discounting ? 1.0 : f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
    // Discounting means full adaptation (d = 1), which makes each rgbD equal to 100 divided by the
    // white's cone response.
    d = std::clamp(d, 0.0, 1.0);
    vc.nc = f;
    for (int i = 0; i < 3; ++i)
        vc.rgbD[i] = d * (100.0 / white[i]) + 1.0 - d;
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4f = 1.0 - k4;
    vc.fl = k4 * adaptingLuminance + 0.1 * k4f * k4f * std::cbrt(5.0 * adaptingLuminance);
    vc.flRoot = std::pow(vc.fl, 0.25);
    vc.n = yFromLstar(backgroundLstar) / whitePoint[1];
    vc.z = 1.48 + std::sqrt(vc.n);
    vc.nbb = 0.725 / std::pow(vc.n, 0.2);
    vc.ncb = vc.nbb;
    Vec3 whiteAdapted{};
    for (int i = 0; i < 3; ++i)
        whiteAdapted[i] = adapted(vc.rgbD[i] * white[i], vc.fl);
    // The adapted white's achromatic response. Fed the white point, fromXyz gets ac equal to aw
    // and therefore J = 100.
    vc.aw = (2.0 * whiteAdapted[0] + whiteAdapted[1] + 0.05 * whiteAdapted[2]) * vc.nbb;
    return vc;
}

const ViewingConditions &ViewingConditions::standard()
{
    // Computed on the first call and shared by every later caller.
    static const ViewingConditions vc =
        make(kWhitePointD65, 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0, 50.0, 2.0, false);
    return vc;
}

Cam16 Cam16::fromArgb(Argb argb)
{
    return fromXyz(xyzFromArgb(argb));
}

Cam16 Cam16::fromXyz(const Vec3 &xyz, const ViewingConditions &vc)
{
    const Vec3 ra = adaptedCones(xyz, vc);
    const double a = (11.0 * ra[0] - 12.0 * ra[1] + ra[2]) / 11.0;
    const double b = (ra[0] + ra[1] - 2.0 * ra[2]) / 9.0;
    const double u = (20.0 * ra[0] + 20.0 * ra[1] + 21.0 * ra[2]) / 20.0;
    const double p2 = (40.0 * ra[0] + 20.0 * ra[1] + ra[2]) / 20.0;

    Cam16 cam;
    // atan2 gives -180 to 180 degrees, and sanitizeDegrees brings the result into the range the
    // rest of the code uses.
    cam.hue = sanitizeDegrees(std::atan2(b, a) / kRadians);
    const double hueRadians = cam.hue * kRadians;
    const double ac = p2 * vc.nbb;
    cam.j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    cam.q = 4.0 / vc.c * std::sqrt(cam.j / 100.0) * (vc.aw + 4.0) * vc.flRoot;

    const double huePrime = cam.hue < 20.14 ? cam.hue + 360.0 : cam.hue;
    const double eHue = 0.25 * (std::cos(huePrime * kRadians + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
    cam.chroma = alpha * std::sqrt(cam.j / 100.0);
    cam.m = cam.chroma * vc.flRoot;
    cam.s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));

    // J*, a* and b* are the uniform-space coordinates, taken from J and from M compressed by
    // log1p.
    cam.jstar = (1.0 + 100.0 * 0.007) * cam.j / (1.0 + 0.007 * cam.j);
    const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * cam.m);
    cam.astar = mstar * std::cos(hueRadians);
    cam.bstar = mstar * std::sin(hueRadians);
    return cam;
}

Cam16 Cam16::fromJch(double j, double chroma, double hue, const ViewingConditions &vc)
{
    Cam16 cam;
    cam.j = j;
    cam.chroma = chroma;
    cam.hue = sanitizeDegrees(hue);
    cam.q = 4.0 / vc.c * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.flRoot;
    cam.m = chroma * vc.flRoot;
    // With j equal to 0, alpha is set to 0 instead of dividing by zero, so s comes out as 0.
    const double alpha = j == 0 ? 0 : chroma / std::sqrt(j / 100.0);
    cam.s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
    const double hueRadians = cam.hue * kRadians;
    cam.jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
    const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * cam.m);
    cam.astar = mstar * std::cos(hueRadians);
    cam.bstar = mstar * std::sin(hueRadians);
    return cam;
}

Vec3 Cam16::toXyz(const ViewingConditions &vc) const
{
    // Grey (chroma 0) or black (J 0) gives alpha 0 and so t = 0, which leaves a and b at 0.
    const double alpha = (chroma == 0 || j == 0) ? 0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hueRadians = hue * kRadians;
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
    const Vec3 cones{unadapted(rA, vc.fl) / vc.rgbD[0], unadapted(gA, vc.fl) / vc.rgbD[1],
                     unadapted(bA, vc.fl) / vc.rgbD[2]};
    // The inverse is computed once, on the first call.
    static const Mat3 m16Inverse = inverted(kM16);
    return multiply(m16Inverse, cones);
}

Argb Cam16::toArgb() const
{
    return argbFromXyz(toXyz());
}

double cam16HueOfLinrgb(const Vec3 &linrgb)
{
    // Repeats the forward model's a and b under standard conditions and returns only the hue,
    // skipping the other values.
    const Vec3 ra = adaptedCones(xyzFromLinrgb(linrgb), ViewingConditions::standard());
    const double a = (11.0 * ra[0] - 12.0 * ra[1] + ra[2]) / 11.0;
    const double b = (ra[0] + ra[1] - 2.0 * ra[2]) / 9.0;
    return sanitizeDegrees(std::atan2(b, a) / kRadians);
}

} // namespace ovra::color
