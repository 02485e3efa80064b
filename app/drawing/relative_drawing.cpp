/*
 * Picks a drawing origin near a box's points and, for a RelativeModelView's lifetime, loads the
 * caller's double model-view shifted to that origin. A program in use with u_modelOrigin is given
 * the origin for the same span.
 */
#include "app/drawing/relative_drawing.h"

#include <GL/glew.h>

#include <cmath>
#include <cstddef>

Tamb::Vec3d drawing_origin(const BoundingBox& box) {
    const double diagonal = box.diagonal();
    if (!std::isfinite(diagonal))
        return {0.0, 0.0, 0.0};
    const Tamb::Vec3d centre = box.center();
    // Example: a box from (0,0,0) to (2,2,2) has a centre of length about 1.7 and a diagonal of
    // about 3.5, so no shift.
    if (Tamb::length(centre) <= diagonal)
        return {0.0, 0.0, 0.0};
    return centre;
}

Tamb::Matrix4 model_view_at(const Tamb::Matrix4& modelView, const Tamb::Vec3d& origin) {
    Tamb::Matrix4 m = modelView;
    // Only the translation column changes: it becomes M times (origin, 1), which is M times
    // translate(origin).
    for (std::size_t i = 0; i < 4; ++i)
        m(i, 3) = modelView(i, 0) * origin[0] + modelView(i, 1) * origin[1] + modelView(i, 2) * origin[2] +
                  modelView(i, 3);
    return m;
}

RelativeModelView::RelativeModelView(const Tamb::Matrix4& modelView, const Tamb::Vec3d& origin) {
    glPushMatrix();
    glLoadMatrixd(Tamb::transpose(model_view_at(modelView, origin)).data());
    // A zero origin sets no uniform, so originUniform_ stays -1 and the destructor only pops the
    // matrix.
    if (origin[0] == 0.0 && origin[1] == 0.0 && origin[2] == 0.0)
        return;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
    if (program_ == 0)
        return;
    originUniform_ = glGetUniformLocation(static_cast<GLuint>(program_), "u_modelOrigin");
    if (originUniform_ >= 0)
        glUniform3f(originUniform_, static_cast<float>(origin[0]), static_cast<float>(origin[1]),
                    static_cast<float>(origin[2]));
}

RelativeModelView::~RelativeModelView() {
    if (originUniform_ >= 0) {
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        // glUniform writes to the current program, so the reset happens only if the same program
        // is still in use.
        if (current == program_)
            glUniform3f(originUniform_, 0.0f, 0.0f, 0.0f);
    }
    glPopMatrix();
}
