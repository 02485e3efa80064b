/*
 * Sends sketch geometry to OpenGL as z = 0 vertices between glBegin/glEnd pairs, with the polyline
 * calls sharing one helper for their points; only the image outline sets its own colour.
 */
#include "app/states/sketch_drawing.h"

#include <GL/glew.h>

#include "util/textured_quad_grid.h"

namespace {

void vertices(const Tamb::Polyline2d& polyline) {
    for (const Tamb::Vec2d& p : polyline.points)
        glVertex3d(p[0], p[1], 0.0);
}

} // namespace

void draw_sketch_polyline(const Tamb::Polyline2d& polyline) {
    if (polyline.points.size() < 2)
        return;
    // GL_LINE_LOOP draws the closing segment from the last point back to the first, so the first
    // point is not repeated.
    glBegin(polyline.closed ? GL_LINE_LOOP : GL_LINE_STRIP);
    vertices(polyline);
    glEnd();
}

void draw_sketch_strip(const Tamb::Polyline2d& polyline) {
    if (polyline.points.size() < 2)
        return;
    glBegin(GL_LINE_STRIP);
    vertices(polyline);
    glEnd();
}

void draw_sketch_point(const Tamb::Vec2d& point) {
    glBegin(GL_POINTS);
    glVertex3d(point[0], point[1], 0.0);
    glEnd();
}

void draw_background_image(BackgroundImage& image, bool outline) {
    const auto& c = image.corners;
    // A texture that OpenGL start-up never made has no target to enable.
    if (image.texture.target != 0) {
        glEnable(image.texture.target);
        image.texture.bind();
        Tamb::draw_textured_quad_grid(c[0], c[1], c[2], c[3]);
        image.texture.unbind();
        glDisable(image.texture.target);
    }
    if (!outline)
        return;
    glColor3d(0.5, 0.5, 0.5);
    glBegin(GL_LINE_LOOP);
    // c0 and c3 are opposite corners (the image press splits the quad along that diagonal), so
    // this order goes round the quad.
    for (int k : {0, 1, 3, 2})
        glVertex3d(c[k][0], c[k][1], 0.0);
    glEnd();
    glBegin(GL_POINTS);
    for (int k : {0, 1, 3, 2})
        glVertex3d(c[k][0], c[k][1], 0.0);
    glEnd();
}
