/*
 * Splits the markers of a buffer into those drawable as single shaded points and those left to
 * tessellated spheres, then draws the points in one call. draw_marker_points reads the current
 * matrices, viewport and point-size range into a View, tests each marker with fits_a_point, then
 * feeds the markers program its radius, pixel scale, polygon offset, recess and viewport. Each
 * record is six floats, position then colour. The indices it returns come in ascending order, and
 * the program and GL state are restored.
 */
#include "app/drawing/marker_points.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

#include "app/drawing/marker_spheres.h"

namespace {

constexpr std::size_t FloatsPerMarker = 6;

std::vector<std::size_t> all_markers(std::size_t count) {
    std::vector<std::size_t> all(count);
    std::iota(all.begin(), all.end(), std::size_t{0});
    return all;
}

// Column-major 4x4 matrix times (x, y, z, 1).
std::array<double, 4> transform(const double* m, double x, double y, double z) {
    std::array<double, 4> out{};
    for (int r = 0; r < 4; ++r)
        out[static_cast<std::size_t>(r)] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    return out;
}

struct View {
    double modelview[16] = {};
    double projection[16] = {};
    int viewport[4] = {};
    // Window pixels per eye-space unit at clip w = 1.
    double pixelsPerUnit = 0.0;
    double largestPoint = 1.0;
};

// Whether the marker can be a point: the sphere between the near and far
// planes, and the point (sized as the vertex shader sizes it) inside the
// viewport and no larger than the largest point.
bool fits_a_point(const View& view, const float* centre, double radius) {
    const std::array<double, 4> eye = transform(view.modelview, centre[0], centre[1], centre[2]);
    const double* p = view.projection;
    const auto clip_of = [p](const std::array<double, 4>& e, double dz) {
        // The eye point is divided by its w before z is shifted, so dz moves it by eye-space
        // units.
        return transform(p, e[0] / e[3], e[1] / e[3], e[2] / e[3] + dz);
    };
    const std::array<double, 4> clip = clip_of(eye, 0.0);
    // For a perspective projection |p[11]| is 1 and clip w is the distance along the view axis, so
    // this is the depth of the sphere's nearest point; it must stay positive, as the size below
    // divides by it.
    const double nearest = clip[3] - radius * std::abs(p[11]);
    if (!(eye[3] > 0.0) || !(nearest > 1e-6))
        return false;
    const std::array<double, 4> front = clip_of(eye, radius);
    const std::array<double, 4> back = clip_of(eye, -radius);
    // Eye space looks down -z, so the front point (+radius) is tested against the near plane and
    // the back point against the far one.
    if (!(front[3] > 0.0 && back[3] > 0.0 && front[2] >= -front[3] && back[2] <= back[3]))
        return false;
    // For example, radius 0.02, 500 pixels per unit and nearest 10 give 2.5 + 3 = 5.5 pixels.
    const double size = 2.5 * radius * view.pixelsPerUnit / nearest + 3.0;
    if (!(size <= view.largestPoint))
        return false;
    const double x = (0.5 * clip[0] / clip[3] + 0.5) * view.viewport[2] + view.viewport[0];
    const double y = (0.5 * clip[1] / clip[3] + 0.5) * view.viewport[3] + view.viewport[1];
    // One pixel of margin beyond half the point, since a point is kept or dropped by its centre
    // alone.
    const double half = 0.5 * size + 1.0;
    return x - half >= view.viewport[0] && x + half <= view.viewport[0] + view.viewport[2] &&
           y - half >= view.viewport[1] && y + half <= view.viewport[1] + view.viewport[3];
}

} // namespace

std::vector<std::size_t> draw_marker_points(MeshPrograms& programs, const MeshBuffers& b) {
    const std::size_t count = b.markerPoints.size() / FloatsPerMarker;
    if (count == 0)
        return {};
    MeshPrograms::Lighting lighting;
    const MeshPrograms::Markers* program =
        MeshPrograms::fixed_lighting(lighting) ? programs.markers(lighting) : nullptr;
    if (!program || b.markerPointBuffer == 0)
        return all_markers(count);

    View view;
    glGetDoublev(GL_MODELVIEW_MATRIX, view.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, view.projection);
    glGetIntegerv(GL_VIEWPORT, view.viewport);
    // The larger axis scale: p[0] = 1.5 on an 800-pixel width gives 600.
    view.pixelsPerUnit = 0.5 * std::max(std::abs(view.projection[0]) * view.viewport[2],
                                        std::abs(view.projection[5]) * view.viewport[3]);
    GLfloat pointSizes[2] = {1.0f, 1.0f};
    // The aliased range applies because point smoothing is turned off below.
    glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointSizes);
    view.largestPoint = pointSizes[1];
    const double radius = MarkerSpheres::MarkerRadius;
    std::vector<GLuint> points;
    std::vector<std::size_t> spheres;
    for (std::size_t i = 0; i < count; ++i) {
        if (fits_a_point(view, &b.markerPoints[i * FloatsPerMarker], radius))
            points.push_back(static_cast<GLuint>(i));
        else
            spheres.push_back(i);
    }
    // Nothing fits, so no GL state is touched and every index goes back.
    if (points.empty())
        return spheres;

    GLint previousProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    glUseProgram(program->program);
    glUniform1f(program->radius, static_cast<float>(radius));
    glUniform1f(program->pixelsPerUnit, static_cast<float>(view.pixelsPerUnit));
    GLfloat factor = 0.0f, units = 0.0f;
    // The fill offset reaches the program only when it is enabled; otherwise both values stay
    // zero.
    if (glIsEnabled(GL_POLYGON_OFFSET_FILL)) {
        glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    }
    glUniform2f(program->offset, factor, units);
    // Half the depth of a slice's chord below the sphere.
    const double recess =
        0.5 * radius * (1.0 - std::cos(std::numbers::pi / MarkerSpheres::MarkerSlices));
    glUniform1f(program->recess, static_cast<float>(recess));
    glUniform4f(program->viewport, static_cast<float>(view.viewport[0]), static_cast<float>(view.viewport[1]),
                static_cast<float>(view.viewport[2]), static_cast<float>(view.viewport[3]));

    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisable(GL_POINT_SMOOTH);
    glEnable(GL_PROGRAM_POINT_SIZE);
    constexpr auto stride = static_cast<GLsizei>(FloatsPerMarker * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, b.markerPointBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, nullptr);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    // When every marker fits, the whole buffer is drawn without an index list.
    if (points.size() == count)
        glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
    else
        glDrawElements(GL_POINTS, static_cast<GLsizei>(points.size()), GL_UNSIGNED_INT, points.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
    glUseProgram(static_cast<GLuint>(previousProgram));
    return spheres;
}
