#pragma once
// The two OpenGL state checks every wrapper step ends with. Neither throws nor
// stops anything: a problem is printed as one labelled line on std::cout and
// reported by a false result. The label may be null (no " (Label: ...)" part).

#include <GL/glew.h>

namespace Tamb {

// Reads the OpenGL error flag once; a driver that queues several errors hands
// out one per call.
bool checkGLError(const char* label);

// Asks the status of the framebuffer bound to GL_FRAMEBUFFER_EXT.
bool checkFramebufferStatus(const char* label);

// The checks without the query: print the line for an error code or a
// framebuffer status already read, with the same result.
bool reportGLError(GLenum error, const char* label);
bool reportFramebufferStatus(GLenum status, const char* label);

} // namespace Tamb
