#pragma once
// The GL wrappers that model types hold (textures, framebuffers,
// renderbuffers, programs) declare their names and enums with plain unsigned
// and int, so a header of the model includes no GL header and a Qt OpenGL
// header may come before it. Their .cpp files include this header, which
// checks that those are GL's own types on this platform.

#include <GL/glew.h>

#include <type_traits>

static_assert(std::is_same_v<GLuint, unsigned>);
static_assert(std::is_same_v<GLenum, unsigned>);
static_assert(std::is_same_v<GLhandleARB, unsigned>);
static_assert(std::is_same_v<GLint, int>);
static_assert(std::is_same_v<GLsizei, int>);
