#pragma once
// Drawing data that lies far from the world origin. OpenGL holds vertex
// positions and its matrices in float: 10^6 from the origin a point lands on
// a grid of 1/16, which stair-steps a model of unit size. So the arrays the
// display hands to OpenGL hold their points relative to an origin near them
// (drawing_origin), and are drawn under the caller's model-view composed with
// that origin in double (RelativeModelView): OpenGL then only sees small
// floats and a small translation.
//
// modelView, wherever a drawing routine takes one: the caller's transform in
// double from the drawn data's coordinates to eye coordinates, the transform
// OpenGL's model-view matrix stands for (GLViewer::modelView, times a piece's
// placement in Salad mode). The model-view matrix is the current matrix mode.
//
// No OpenGL header here.

#include "modeling/bounding_box.h"
#include "util/matrix.h"
#include "util/vector.h"

// The origin for points within the box: its centre, or the world origin when
// the centre lies within the box's diagonal of it (the points' own floats are
// then as fine as relative ones, and the drawing needs no shift at all). An
// empty box gives the world origin.
Tamb::Vec3d drawing_origin(const BoundingBox& box);

// The drawing origin of a mesh's points (any OpenMesh mesh type).
template <class Mesh> Tamb::Vec3d mesh_drawing_origin(const Mesh& mesh) {
    BoundingBox box;
    for (const auto v : mesh.vertices()) {
        const auto& p = mesh.point(v);
        box.grow({double(p[0]), double(p[1]), double(p[2])});
    }
    return drawing_origin(box);
}

// While it lives, OpenGL's model-view matrix is modelView * translate(origin),
// composed in double; a program in use with the uniform "u_modelOrigin" (the
// noise programs: their object-space position is gl_Vertex + u_modelOrigin)
// has it set to the origin. Both are restored when it goes, the uniform to 0.
class RelativeModelView {
  public:
    RelativeModelView(const Tamb::Matrix4& modelView, const Tamb::Vec3d& origin);
    ~RelativeModelView();
    RelativeModelView(const RelativeModelView&) = delete;
    RelativeModelView& operator=(const RelativeModelView&) = delete;

  private:
    int program_ = 0;
    int originUniform_ = -1;
};

// modelView * translate(origin), in double.
Tamb::Matrix4 model_view_at(const Tamb::Matrix4& modelView, const Tamb::Vec3d& origin);
