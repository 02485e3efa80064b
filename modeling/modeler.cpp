/*
 * Releases the OpenGL textures of the two sketch-step background images.
 */
#include "modeling/modeler.h"

void Modeler::gl_deinit() {
    bgVrt.texture.deinit();
    bgHrz.texture.deinit();
}
