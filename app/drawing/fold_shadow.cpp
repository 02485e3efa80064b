/*
 * Draws every layer's surface `copies` times under the state set first and undone last, copy i
 * under modelView times turn^i; only the unturned copy of `covered` is skipped.
 */
#include "app/drawing/fold_shadow.h"

#include <GL/glew.h>

#include <numbers>

#include "app/drawing/mesh_display.h"

void draw_fold_shadow(const Tamb::Matrix4& modelView, MeshBufferCache& buffers, const std::vector<Layer>& layers,
                      std::size_t copies, const Mesh0* covered) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glColor4d(0.0, 0.0, 0.0, 0.2);
    const Tamb::Matrix4 turn =
        Tamb::rotationMatrix4({0.0, 1.0, 0.0}, 2.0 * std::numbers::pi / static_cast<double>(copies));
    for (const Layer& layer : layers) {
        const bool hidden = &layer.surface == covered;
        // Copy i stands turned i times, whether the unturned one is drawn or not.
        Tamb::Matrix4 copy = modelView;
        for (std::size_t i = 0; i < copies; ++i) {
            if (i > 0 || !hidden)
                draw_mesh_faces(copy, buffers, layer.surface);
            // Right-multiplied, the turn acts in model space before modelView; with copies = 4 the
            // copies stand at 0, 90, 180 and 270 degrees.
            copy = copy * turn;
        }
    }
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}
