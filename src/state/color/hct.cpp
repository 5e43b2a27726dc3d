#include "state/color/hct.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace ovra::color {

namespace {

constexpr double kYFromLinrgb[3] = {0.2126, 0.7152, 0.0722};

bool inUnitRange(double v)
{
    return v >= 0.0 && v <= 100.0;
}

// Inside the gamut the colour is found directly: for the requested hue and chroma, search the
// CAM16 lightness J whose luminance is the target, by Newton steps on Y ≈ k·J². Fails (none)
// when a step leaves the gamut or the search does not settle.
std::optional<Argb> solveInGamut(double hue, double chroma, double y)
{
    double j = std::sqrt(y) * 11.0; // a close first guess over the whole range
    for (int round = 0; round < 5; ++round) {
        const Vec3 linrgb = linrgbFromXyz(Cam16::fromJch(j, chroma, hue).toXyz());
        if (linrgb[0] < 0 || linrgb[1] < 0 || linrgb[2] < 0)
            return std::nullopt;
        const double fnj =
            kYFromLinrgb[0] * linrgb[0] + kYFromLinrgb[1] * linrgb[1] + kYFromLinrgb[2] * linrgb[2];
        if (fnj <= 0)
            return std::nullopt;
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            // A hair over the top still rounds to a valid channel.
            if (linrgb[0] > 100.01 || linrgb[1] > 100.01 || linrgb[2] > 100.01)
                return std::nullopt;
            return argbFromLinrgb(linrgb);
        }
        j -= (fnj - y) * j / (2.0 * fnj);
    }
    return std::nullopt;
}

// True when going counter-clockwise from a reaches b before c.
bool inCyclicOrder(double a, double b, double c)
{
    return sanitizeDegrees(b - a) < sanitizeDegrees(c - a);
}

// Outside the gamut the answer is on the gamut's surface. The linear-sRGB colours of one
// luminance form a convex polygon (a plane through the cube) around the grey of that
// luminance, and CAM16 hue turns monotonically along its boundary: find the polygon edge
// whose ends bracket the hue and bisect along it.
Vec3 gamutLimit(double hue, double y)
{
    std::vector<std::pair<double, Vec3>> vertices; // hue, colour
    // Each of the 12 cube edges: two coordinates fixed at 0 or 100, the third solved for y.
    for (int axis = 0; axis < 3; ++axis) {
        const int u = (axis + 1) % 3;
        const int v = (axis + 2) % 3;
        for (int corner = 0; corner < 4; ++corner) {
            Vec3 p{};
            p[u] = (corner & 1) ? 100.0 : 0.0;
            p[v] = (corner & 2) ? 100.0 : 0.0;
            const double rest = y - kYFromLinrgb[u] * p[u] - kYFromLinrgb[v] * p[v];
            p[axis] = rest / kYFromLinrgb[axis];
            if (inUnitRange(p[axis]))
                vertices.emplace_back(cam16HueOfLinrgb(p), p);
        }
    }
    std::sort(vertices.begin(), vertices.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });

    // The vertices just before and after the hue, going round.
    std::size_t after = 0;
    while (after < vertices.size() && vertices[after].first < hue)
        ++after;
    const auto &right = vertices[after % vertices.size()];
    const auto &left = vertices[(after + vertices.size() - 1) % vertices.size()];

    Vec3 lo = left.second;
    Vec3 hi = right.second;
    const double loHue = left.first;
    for (int i = 0; i < 60; ++i) {
        Vec3 mid{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
        if (inCyclicOrder(loHue, hue, cam16HueOfLinrgb(mid)))
            hi = mid;
        else
            lo = mid;
    }
    return {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
}

} // namespace

Hct::Hct(Argb argb)
    : m_argb(argb | 0xFF000000u)
{
    const Cam16 cam = Cam16::fromArgb(m_argb);
    m_hue = cam.hue;
    m_chroma = cam.chroma;
    m_tone = lstarFromArgb(m_argb);
}

Hct Hct::from(double hue, double chroma, double tone)
{
    return Hct(solveHct(hue, chroma, tone));
}

Argb solveHct(double hue, double chroma, double tone)
{
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return argbFromLstar(tone);
    hue = sanitizeDegrees(hue);
    const double y = yFromLstar(tone);
    if (const auto exact = solveInGamut(hue, chroma, y))
        return *exact;
    return argbFromLinrgb(gamutLimit(hue, y));
}

} // namespace ovra::color
