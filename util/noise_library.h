#pragma once
// The GLSL noise library: texture-based classic (gradient) and simplex noise,
// held as source text in the program and compiled at GL start-up.
//
// Functions it defines, all returning a float (usable from a shader linked
// with the fragment copy, after declaring their prototypes):
//   float noise(vec2), noise(vec3), noise(vec4)     classic noise
//   float snoise(vec2), snoise(vec3), snoise(vec4)  simplex noise
// Samplers it reads: "permTexture" and "gradTexture" (sampler2D), the two
// lookup textures of noise_textures.h, bound by bind_perm_texture and
// bind_grad_texture. The text starts with "#version 120", the version the
// run-time shaders "Noise.frag" and "Noise.vert" use too.

#include <string>

#include "util/shader_object.h"

namespace Tamb {

const std::string& noise_library_source();

// The library compiled as a fragment shader (type 0; the copy that is linked)
// and as a vertex shader (type 1). Empty (handle 0) until
// create_noise_shader_library; their destructors make no OpenGL call.
ShaderObject& noiseLibraryFragment();
ShaderObject& noiseLibraryVertex();

// Compiles both shader objects from the library text, then makes the
// permutation and gradient textures. The context must be current.
void create_noise_shader_library();

} // namespace Tamb
