#include "app/drawing/marker_spheres.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

// The unit sphere of GLUT's tessellation: the top pole, stacks - 1 rings of
// `slices` points from the top down, the bottom pole. Single precision as GLUT
// computes it, so the markers land on the same points.
struct UnitSphere {
    std::vector<std::array<float, 3>> points;
    // Triangle strips, each closed by repeating its first pair.
    std::vector<std::vector<std::uint32_t>> strips;
};

UnitSphere make_unit_sphere(int slices, int stacks) {
    // Circle tables: slices around (negative direction), stacks over a half circle.
    std::vector<float> sin1(static_cast<std::size_t>(slices) + 1), cos1(sin1.size());
    std::vector<float> sin2(static_cast<std::size_t>(stacks) + 1), cos2(sin2.size());
    const float angle1 = 2.0f * static_cast<float>(std::numbers::pi) / static_cast<float>(-slices);
    const float angle2 = static_cast<float>(std::numbers::pi) / static_cast<float>(stacks);
    sin1[0] = 0.0f;
    cos1[0] = 1.0f;
    for (int i = 1; i < slices; ++i) {
        sin1[i] = static_cast<float>(std::sin(angle1 * static_cast<float>(i)));
        cos1[i] = static_cast<float>(std::cos(angle1 * static_cast<float>(i)));
    }
    sin1[slices] = sin1[0];
    cos1[slices] = cos1[0];
    sin2[0] = 0.0f;
    cos2[0] = 1.0f;
    for (int i = 1; i < stacks; ++i) {
        sin2[i] = static_cast<float>(std::sin(angle2 * static_cast<float>(i)));
        cos2[i] = static_cast<float>(std::cos(angle2 * static_cast<float>(i)));
    }
    sin2[stacks] = 0.0f;
    cos2[stacks] = -1.0f;

    UnitSphere sphere;
    sphere.points.push_back({0.0f, 0.0f, 1.0f});
    for (int i = 1; i < stacks; ++i)
        for (int j = 0; j < slices; ++j)
            sphere.points.push_back({cos1[j] * sin2[i], sin1[j] * sin2[i], cos2[i]});
    sphere.points.push_back({0.0f, 0.0f, -1.0f});
    const auto bottom = static_cast<std::uint32_t>(sphere.points.size() - 1);
    const auto s = static_cast<std::uint32_t>(slices);

    std::vector<std::uint32_t> top;
    for (std::uint32_t j = 0; j < s; ++j) {
        top.push_back(j + 1);
        top.push_back(0);
    }
    top.push_back(1);
    top.push_back(0);
    sphere.strips.push_back(top);
    for (std::uint32_t i = 0; i + 2 < static_cast<std::uint32_t>(stacks); ++i) {
        const std::uint32_t offset = 1 + i * s;
        std::vector<std::uint32_t> strip;
        for (std::uint32_t j = 0; j < s; ++j) {
            strip.push_back(offset + j + s);
            strip.push_back(offset + j);
        }
        strip.push_back(offset + s);
        strip.push_back(offset);
        sphere.strips.push_back(strip);
    }
    const std::uint32_t offset = 1 + (static_cast<std::uint32_t>(stacks) - 2) * s;
    std::vector<std::uint32_t> last;
    for (std::uint32_t j = 0; j < s; ++j) {
        last.push_back(bottom);
        last.push_back(offset + j);
    }
    last.push_back(bottom);
    last.push_back(offset);
    sphere.strips.push_back(last);
    return sphere;
}

// The strips as separate triangles with the strip's winding: triangle k is
// (k, k+1, k+2) for even k and (k+1, k, k+2) for odd k. Every other triangle
// of the two caps names its pole twice; it covers no pixel, so it is left out
// (a twelfth of the markers' triangles).
std::vector<std::uint32_t> strip_triangles(const UnitSphere& sphere) {
    std::vector<std::uint32_t> triangles;
    for (const auto& strip : sphere.strips)
        for (std::size_t k = 0; k + 2 < strip.size(); ++k) {
            const bool odd = (k % 2) == 1;
            const std::uint32_t a = strip[odd ? k + 1 : k];
            const std::uint32_t b = strip[odd ? k : k + 1];
            const std::uint32_t c = strip[k + 2];
            if (a == b || b == c || a == c)
                continue;
            triangles.insert(triangles.end(), {a, b, c});
        }
    return triangles;
}

} // namespace

std::vector<ConstraintMarker> constraint_markers(const Mesh0& mesh) {
    std::vector<ConstraintMarker> markers;
    const double r = MarkerSpheres::MarkerRadius;
    for (const auto v : mesh.vertices()) {
        const auto& d = mesh.data(v);
        const Tamb::Vec3d p = toVec3d(mesh.point(v));
        if (mesh.isTwoSided && !d.boundary) {
            const Tamb::Vec3d n =
                mesh.has_vertex_normals() ? toVec3d(mesh.normal(v)) : Tamb::Vec3d{};
            if (d.frontFixed)
                markers.push_back({p + r * n, d.frontColor});
            if (d.backFixed)
                markers.push_back({p - r * n, d.backColor});
        } else if (d.frontFixed) {
            markers.push_back({p, d.frontColor});
        }
    }
    return markers;
}

MarkerSpheres marker_spheres(const std::vector<ConstraintMarker>& markers) {
    static const UnitSphere sphere =
        make_unit_sphere(MarkerSpheres::MarkerSlices, MarkerSpheres::MarkerStacks);
    static const std::vector<std::uint32_t> triangles = strip_triangles(sphere);
    const auto radius = static_cast<float>(MarkerSpheres::MarkerRadius);

    MarkerSpheres result;
    result.vertices.reserve(markers.size() * sphere.points.size() * 10);
    result.triangles.reserve(markers.size() * triangles.size());
    for (const ConstraintMarker& marker : markers) {
        const auto base = static_cast<std::uint32_t>(result.vertices.size() / 10);
        for (const auto& u : sphere.points) {
            // The sphere's own point in single precision, as GLUT emits it,
            // moved by the centre as the translated modelview would.
            for (int k = 0; k < 3; ++k)
                result.vertices.push_back(
                    static_cast<float>(marker.centre[k] + double(u[k] * radius)));
            result.vertices.insert(result.vertices.end(), u.begin(), u.end());
            for (int k = 0; k < 3; ++k)
                result.vertices.push_back(static_cast<float>(marker.color[k]));
            result.vertices.push_back(1.0f);
        }
        for (const std::uint32_t t : triangles)
            result.triangles.push_back(base + t);
    }
    return result;
}
