/*
 * Draws meshes through fixed-function OpenGL arrays, either from kept GL buffers of interleaved
 * vertex records supplied by a MeshBufferCache or from the client arrays of a MeshBatch gathered
 * on the CPU. Each kept-buffer routine fetches its MeshBuffers, holds a RelativeModelView for the
 * buffer's origin until it returns, and draws elements through with_kept_records. That helper
 * saves the current and client state, binds the buffers, calls set_record_pointers and restores
 * everything afterwards. Routines with range boxes draw only the index ranges that ranges_touching
 * reports for a pixel rectangle or the viewport, using a single glMultiDrawElements.
 */
#include "app/drawing/mesh_display.h"

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/drawing/marker_points.h"

// All arrays share one stride of FloatsPerVertex floats, so each offset picks a field inside every
// record. Adding address to each offset lets 0 mean offsets into the bound buffer. With address 0,
// the normal pointer lands NormalOffset * 4 bytes into each record.
void set_record_pointers(std::uintptr_t address, bool normals, bool colors, bool texcoords) {
    constexpr auto stride = static_cast<GLsizei>(MeshArrays::FloatsPerVertex * sizeof(float));
    const auto at = [address](std::size_t floats) {
        return reinterpret_cast<const void*>(address + floats * sizeof(float));
    };
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, at(0));
    if (texcoords) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Texture coordinates read the same three floats as the position, at offset 0.
        glTexCoordPointer(3, GL_FLOAT, stride, at(0));
    } else {
        // Arrays that are not asked for are disabled, so an array the caller left enabled cannot
        // feed stale pointers into this draw.
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (normals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, at(MeshArrays::NormalOffset));
    } else {
        glDisableClientState(GL_NORMAL_ARRAY);
    }
    if (colors) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, stride, at(MeshArrays::ColorOffset));
    } else {
        glDisableClientState(GL_COLOR_ARRAY);
    }
}

namespace {

// Runs draw with the kept buffers bound as vertex records; arrays, bindings,
// the current colour and normal are restored afterwards.
template <class Draw>
void with_kept_records(unsigned vertexBuffer, unsigned indexBuffer, bool normals, bool colors, bool texcoords,
                       Draw draw) {
    // The current colour and normal are saved first because drawing from arrays leaves them
    // undefined.
    glPushAttrib(GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    set_record_pointers(0, normals, colors, texcoords);
    draw();
    // Both bindings are reset to 0 before the pops, so later client-array draws take their
    // pointers as memory addresses, not buffer offsets.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    glPopAttrib();
}

} // namespace

// first counts indices, not bytes: first = 6 gives a byte offset of 6 * 4 = 24 into the uint32
// index buffer. A count of 0 returns before any state is touched.
void draw_record_elements(unsigned mode, unsigned vertexBuffer, unsigned indexBuffer, std::size_t first,
                          std::size_t count, bool normals, bool colors, bool texcoords) {
    if (count == 0)
        return;
    with_kept_records(vertexBuffer, indexBuffer, normals, colors, texcoords, [&] {
        glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    });
}

// recordCount - 1 is the highest index the driver may see. recordCount 0 returns early, since that
// subtraction would wrap around.
void draw_record_range(unsigned mode, unsigned vertexBuffer, unsigned indexBuffer, std::size_t recordCount,
                       std::size_t first, std::size_t count, bool normals, bool colors, bool texcoords) {
    if (count == 0 || recordCount == 0)
        return;
    with_kept_records(vertexBuffer, indexBuffer, normals, colors, texcoords, [&] {
        glDrawRangeElements(mode, 0, static_cast<GLuint>(recordCount - 1), static_cast<GLsizei>(count),
                            GL_UNSIGNED_INT, reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    });
}

// Reads all three values from the GL state in force at the call.
ScreenProjection current_screen_projection() {
    ScreenProjection view;
    glGetDoublev(GL_MODELVIEW_MATRIX, view.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, view.projection);
    glGetIntegerv(GL_VIEWPORT, view.viewport);
    return view;
}

// GL matrices are column-major: element (i, j) goes to 4 * j + i, so row 0, column 3 (x
// translation) lands at index 12. Only the model-view is replaced, and it keeps double precision.
ScreenProjection screen_projection(const Tamb::Matrix4& modelView) {
    ScreenProjection view = current_screen_projection();
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            view.modelview[4 * j + i] = modelView(i, j);
    return view;
}

namespace {

// The ranges among `boxes` that can meet `only`, or without it the viewport
// (nothing outside the view can put a fragment in it), in one call; the
// boxes and records relative to the model-view matrix in force.
void draw_kept_elements(unsigned mode, unsigned vertexBuffer, unsigned indexBuffer, std::size_t first,
                        std::size_t count, const std::vector<RangeBox>& boxes, const PixelRect* only,
                        bool normals, bool colors) {
    // The viewport (x, y, w, h) becomes corners: (0, 0, 800, 600) gives the rectangle {0, 0, 800,
    // 600}.
    const ScreenProjection view = current_screen_projection();
    const PixelRect viewport{view.viewport[0], view.viewport[1], view.viewport[0] + view.viewport[2],
                             view.viewport[1] + view.viewport[3]};
    const auto ranges = ranges_touching(boxes, view, only ? *only : viewport);
    // A single range that covers the whole span goes to the plain element draw, without building
    // the offset and count arrays.
    if (ranges.size() == 1 && ranges.front() == std::make_pair(first, count)) {
        draw_record_elements(mode, vertexBuffer, indexBuffer, first, count, normals, colors, false);
        return;
    }
    if (ranges.empty())
        return;
    std::vector<GLsizei> counts;
    std::vector<const void*> offsets;
    // Each range start becomes a byte offset into the index buffer, matched one-to-one with its
    // count.
    for (const auto& [start, length] : ranges) {
        counts.push_back(static_cast<GLsizei>(length));
        offsets.push_back(reinterpret_cast<const void*>(start * sizeof(std::uint32_t)));
    }
    // Texture coordinates are always off for these ranges.
    with_kept_records(vertexBuffer, indexBuffer, normals, colors, false, [&] {
        glMultiDrawElements(mode, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                            static_cast<GLsizei>(counts.size()));
    });
}

} // namespace

// An empty batch returns before any state is pushed. frame lives until the function returns, so
// the whole draw happens under the batch's origin.
void draw_batch_arrays(const Tamb::Matrix4& modelView, unsigned mode, const MeshBatch& batch, bool texcoords) {
    if (batch.cornerCount() == 0)
        return;
    const RelativeModelView frame(modelView, batch.origin);
    glPushAttrib(GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Stride 0 means each array is tightly packed, one entry per corner.
    glVertexPointer(3, GL_FLOAT, 0, batch.positions.data());
    if (texcoords) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(3, GL_FLOAT, 0, batch.positions.data());
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // With no normals the array is disabled and the current normal applies to every corner.
    // Colours below follow the same rule.
    if (batch.normals.empty()) {
        glDisableClientState(GL_NORMAL_ARRAY);
    } else {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, batch.normals.data());
    }
    if (batch.colors.empty()) {
        glDisableClientState(GL_COLOR_ARRAY);
    } else {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, batch.colors.data());
    }
    glDrawArrays(mode, 0, static_cast<GLsizei>(batch.cornerCount()));
    glPopClientAttrib();
    glPopAttrib();
}

void draw_mesh_edges(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh,
                     const PixelRect* only) {
    // Edges, faces and shaded drawing all ask surface() with alpha 1.0 and false. Disabling
    // GL_POLYGON_OFFSET_FILL is undone by the GL_ENABLE_BIT pop.
    const MeshBuffers& b = buffers.surface(mesh, 1.0, false);
    const RelativeModelView frame(modelView, b.origin);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_POLYGON_OFFSET_FILL);
    draw_kept_elements(GL_LINES, b.vertexBuffer, b.indexBuffer, b.edgesFirst, b.edgesCount, b.edgesBoxes, only,
                       false, false);
    glPopAttrib();
}

void draw_mesh_faces(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh) {
    const MeshBuffers& b = buffers.surface(mesh, 1.0, false);
    const RelativeModelView frame(modelView, b.origin);
    // Positions only: no normals, colours or texture coordinates.
    draw_record_elements(GL_TRIANGLES, b.vertexBuffer, b.indexBuffer, b.loopFirst, b.loopCount, false, false, false);
}

void draw_mesh_shaded(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh) {
    const MeshBuffers& b = buffers.surface(mesh, 1.0, false);
    const RelativeModelView frame(modelView, b.origin);
    draw_record_elements(GL_TRIANGLES, b.vertexBuffer, b.indexBuffer, b.loopFirst, b.loopCount, true, false, false);
}

// An empty list returns before the cache is asked for a group.
void draw_meshes_shaded(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const std::vector<Mesh0>& meshes) {
    if (meshes.empty())
        return;
    const MeshBuffers& b = buffers.group(meshes);
    const RelativeModelView frame(modelView, b.origin);
    draw_record_elements(GL_TRIANGLES, b.vertexBuffer, b.indexBuffer, b.loopFirst, b.loopCount, true, false, false);
}

void draw_meshes_edges(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const std::vector<Mesh0>& meshes) {
    if (meshes.empty())
        return;
    const MeshBuffers& b = buffers.group(meshes);
    const RelativeModelView frame(modelView, b.origin);
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_POLYGON_OFFSET_FILL);
    draw_kept_elements(GL_LINES, b.vertexBuffer, b.indexBuffer, b.edgesFirst, b.edgesCount, b.edgesBoxes, nullptr,
                       false, false);
    glPopAttrib();
}

void draw_meshes_front_colored(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const void* list,
                               const std::vector<const Mesh0*>& meshes, double alpha) {
    if (meshes.empty())
        return;
    // list is handed to the cache together with the meshes and alpha. Loop ranges are drawn with
    // both normals and colours.
    const MeshBuffers& b = buffers.front_group(list, meshes, alpha);
    const RelativeModelView frame(modelView, b.origin);
    draw_record_elements(GL_TRIANGLES, b.vertexBuffer, b.indexBuffer, b.loopFirst, b.loopCount, true, true, false);
}

void draw_constraint_markers(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh,
                             const PixelRect* only) {
    const MeshBuffers& b = buffers.markers(mesh);
    const RelativeModelView frame(modelView, b.markerOrigin);
    // The indices returned select the markers whose boxes are still drawn as triangles below.
    const std::vector<std::size_t> spheres = draw_marker_points(buffers.programs(), b);
    // When the counts match, markerBoxes is passed as is, without copying.
    if (spheres.size() == b.markerBoxes.size()) {
        draw_kept_elements(GL_TRIANGLES, b.markerVertexBuffer, b.markerIndexBuffer, 0, b.markerIndexCount,
                           b.markerBoxes, only, true, true);
        return;
    }
    // Otherwise only the boxes at the returned indices are copied, in the returned order.
    std::vector<RangeBox> boxes;
    boxes.reserve(spheres.size());
    for (const std::size_t i : spheres)
        boxes.push_back(b.markerBoxes[i]);
    draw_kept_elements(GL_TRIANGLES, b.markerVertexBuffer, b.markerIndexBuffer, 0, b.markerIndexCount, boxes, only,
                       true, true);
}

void draw_triangle_batch(const Tamb::Matrix4& modelView, const MeshBatch& batch) {
    draw_batch_arrays(modelView, GL_TRIANGLES, batch, false);
}

void draw_line_batch(const Tamb::Matrix4& modelView, const MeshBatch& batch) {
    draw_batch_arrays(modelView, GL_LINES, batch, false);
}

// Lines are drawn with polygon offset fill off, and the enable state is restored afterwards.
void draw_edge_batch(const Tamb::Matrix4& modelView, const MeshBatch& batch) {
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_POLYGON_OFFSET_FILL);
    draw_line_batch(modelView, batch);
    glPopAttrib();
}

void draw_mesh_colored(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const Mesh0& mesh, double alpha,
                       const PixelRect* only) {
    // The caller's alpha and true go to the cache. Only the two-sided ranges are drawn, with
    // normals and colours.
    const MeshBuffers& b = buffers.surface(mesh, alpha, true);
    const RelativeModelView frame(modelView, b.origin);
    draw_kept_elements(GL_TRIANGLES, b.vertexBuffer, b.indexBuffer, b.twoSidedFirst, b.twoSidedCount,
                       b.twoSidedBoxes, only, true, true);
}

MeshBatch gather_blur_shell(const Mesh0& mesh, int kind, bool flipNormals) {
    MeshBatch batch;
    // A kind outside 0..2 gives an empty batch whose origin is left at its default.
    if (kind < 0 || kind > 2)
        return batch;
    batch.origin = mesh_drawing_origin(mesh);
    for (const auto f : mesh.faces())
        for (const auto v : face_loop_corners(mesh, f)) {
            const Tamb::Vec3d n = mesh_batch_detail::normal_of(mesh, v);
            const Tamb::Vec3d p = toVec3d(mesh.point(v));
            // The offset uses n as returned by normal_of, without renormalising, and it is
            // computed before any flip.
            const Tamb::Vec3d offset = mesh.data(v).blur * n;
            switch (kind) {
            case 0:
                batch.addColor({0.8, 0.8, 0.8}, 0.5);
                batch.addPosition(p);
                break;
            case 1:
                batch.addColor(mesh.data(v).frontColor, 0.5);
                batch.addPosition(p + offset);
                break;
            default:
                batch.addColor(mesh.data(v).backColor, 0.5);
                batch.addPosition(p - offset);
                break;
            }
            // flipNormals changes only the emitted normal. The position already chosen above is
            // unaffected.
            batch.addNormal(flipNormals ? -n : n);
        }
    return batch;
}

void draw_blur_shell(const Tamb::Matrix4& modelView, const Mesh0& mesh, int kind, bool flipNormals) {
    // The shell is gathered again on every call, and nothing is kept between frames.
    draw_triangle_batch(modelView, gather_blur_shell(mesh, kind, flipNormals));
}
