#pragma once

#include "state/color/color_math.h"

// The CAM16 colour appearance model (Li et al. 2017): how a colour looks under given viewing
// conditions, as lightness, chroma, hue, colourfulness, saturation, brightness and CAM16-UCS.

namespace ovra::color {

struct ViewingConditions
{
    double n = 0;      // background relative luminance
    double aw = 0;     // achromatic response of white
    double nbb = 0;    // background induction
    double ncb = 0;    // chromatic induction
    double c = 0;      // surround exponential
    double nc = 0;     // chromatic induction factor
    Vec3 rgbD{};       // degree-of-adaptation gains per cone channel
    double fl = 0;     // luminance adaptation factor
    double flRoot = 0; // fl^0.25
    double z = 0;      // base exponential nonlinearity

    // white point in XYZ; adapting luminance in cd/m²; background as L*; surround 0 (dark)
    // to 2 (average); discounting the illuminant sets full adaptation.
    static ViewingConditions make(const Vec3 &whitePoint, double adaptingLuminance,
                                  double backgroundLstar, double surround, bool discounting);

    // sRGB viewing: D65 white, 200/π · Y(L* 50)/100 cd/m², grey background L* 50, average
    // surround, no discounting.
    static const ViewingConditions &standard();
};

struct Cam16
{
    double hue = 0;    // degrees, [0, 360)
    double chroma = 0; // C
    double j = 0;      // lightness J
    double q = 0;      // brightness
    double m = 0;      // colourfulness
    double s = 0;      // saturation
    double jstar = 0;  // CAM16-UCS
    double astar = 0;
    double bstar = 0;

    static Cam16 fromArgb(Argb argb);
    static Cam16 fromXyz(const Vec3 &xyz,
                         const ViewingConditions &vc = ViewingConditions::standard());
    static Cam16 fromJch(double j, double chroma, double hue,
                         const ViewingConditions &vc = ViewingConditions::standard());

    // The XYZ that appears as this colour; may lie outside sRGB.
    Vec3 toXyz(const ViewingConditions &vc = ViewingConditions::standard()) const;
    Argb toArgb() const;
};

// CAM16 hue of a linear sRGB colour (0 to 100) under the standard viewing conditions.
double cam16HueOfLinrgb(const Vec3 &linrgb);

} // namespace ovra::color
