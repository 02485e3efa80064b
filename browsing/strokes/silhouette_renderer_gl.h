#pragma once
// The GL objects of a SilhouetteRenderer, for the code that draws with them
// (the renderer itself and GL tests); a plain value of names.

#include "browsing/strokes/silhouette_renderer.h"
#include "util/framebuffer_object.h"
#include "util/renderbuffer_object.h"
#include "util/texture_object.h"

struct SilhouetteRenderer::GLObjects {
    // The id pass's target; color and depth get the size of the last gl_resize
    // when an update first needs them (their width and height say what they hold).
    Tamb::FramebufferObject fbo;
    Tamb::RenderbufferObject color;
    Tamb::RenderbufferObject depth;
    // "brush.png", GL_TEXTURE_2D; id 0 when the image was missing or undecodable.
    Tamb::TextureObject brush;
};
