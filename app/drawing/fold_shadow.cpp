#include "app/drawing/fold_shadow.h"

#include <GL/glew.h>

#include "app/drawing/mesh_display.h"

void draw_fold_shadow(MeshBufferCache& buffers, const std::vector<Layer>& layers, std::size_t copies,
                      const Mesh0* covered) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glColor4d(0.0, 0.0, 0.0, 0.2);
    for (const Layer& layer : layers) {
        const bool hidden = &layer.surface == covered;
        // The turns accumulate in the model-view matrix whether a copy is
        // drawn or not: each copy lands where the whole shadow puts it.
        glPushMatrix();
        for (std::size_t i = 0; i < copies; ++i) {
            if (i > 0 || !hidden)
                draw_mesh_faces(buffers, layer.surface);
            glRotated(360.0 / static_cast<double>(copies), 0.0, 1.0, 0.0);
        }
        glPopMatrix();
    }
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}
