#pragma once
// The OpenGL objects of a PmvcTarget and the float formats they use, for the code
// that draws with them (the target itself and GL tests).

#include <GL/glew.h>

#include "browsing/interior/pmvc_target.h"
#include "util/framebuffer_object.h"
#include "util/program_object.h"
#include "util/texture_object.h"

// The float formats of the targets and of the solid-angle texture, the only
// place that names them (the vendor-specific ones are refused by Mesa).
namespace PmvcFormat {
inline constexpr GLint Color = GL_RGBA32F_ARB;
inline constexpr GLint AreaWeight = GL_R32F;
} // namespace PmvcFormat

struct PmvcTarget::GLObjects {
    Tamb::FramebufferObject fbo;
    Tamb::TextureObject depth;
    Tamb::TextureObject color[2];
    Tamb::TextureObject areaWeight;
    Tamb::ProgramObject prepare;
    Tamb::ProgramObject reduce;
};
