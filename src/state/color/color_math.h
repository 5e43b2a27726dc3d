#pragma once

#include <array>

#include "common/color_ext.h"

// sRGB, CIE XYZ (D65, Y from 0 to 100), CIE L* and L*a*b* conversions used by the colour
// appearance model and the scheme generator.

namespace ovra::color {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>; // rows

Vec3 multiply(const Mat3 &m, const Vec3 &v);
Mat3 inverted(const Mat3 &m);

// D65 white in XYZ, Y = 100.
inline constexpr Vec3 kWhitePointD65{95.047, 100.0, 108.883};

double sanitizeDegrees(double degrees);       // into [0, 360)
double differenceDegrees(double a, double b); // shortest distance, 0 to 180

// One 8-bit sRGB channel to linear light, 0 to 100.
double linearized(int channel);
// Linear light 0 to 100 to an 8-bit sRGB channel, rounded and clamped.
int delinearized(double linear);

Vec3 xyzFromLinrgb(const Vec3 &linrgb);
Vec3 linrgbFromXyz(const Vec3 &xyz);
Vec3 linrgbFromArgb(Argb argb);
Argb argbFromLinrgb(const Vec3 &linrgb);
Vec3 xyzFromArgb(Argb argb);
Argb argbFromXyz(const Vec3 &xyz);

double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(Argb argb);
// The grey of that lightness.
Argb argbFromLstar(double lstar);

Vec3 labFromArgb(Argb argb);

} // namespace ovra::color
