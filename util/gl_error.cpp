/*
 * Turns OpenGL error codes and EXT framebuffer statuses into English lines on std::cout. The check
 * functions query the current state and hand it to the report functions, which print nothing and
 * return true for GL_NO_ERROR or a complete framebuffer.
 */
#include "util/gl_error.h"

#include <iostream>
#include <string_view>

namespace Tamb {

namespace {

// Shared by both reports, so a null label adds nothing to the line.
void printLabelSuffix(const char* label) {
    if (label)
        std::cout << " (Label: " << label << ")";
}

// Codes outside the listed ones are still printed, as "unknown code", rather than dropped.
std::string_view errorText(GLenum error) {
    switch (error) {
    case GL_INVALID_ENUM:
        return "invalid enumeration";
    case GL_INVALID_VALUE:
        return "invalid value";
    case GL_INVALID_OPERATION:
        return "invalid operation";
    case GL_STACK_OVERFLOW:
        return "stack overflow";
    case GL_STACK_UNDERFLOW:
        return "stack underflow";
    case GL_OUT_OF_MEMORY:
        return "out of memory";
    case GL_INVALID_FRAMEBUFFER_OPERATION_EXT:
        return "invalid framebuffer operation";
    default:
        return "unknown code";
    }
}

// An unlisted status yields empty text, so the line ends right after "Framebuffer ERROR: " or goes
// straight to the label.
std::string_view statusText(GLenum status) {
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
        return "Framebuffer incomplete, incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
        return "Framebuffer incomplete, missing attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
        return "Framebuffer incomplete, attached images must have same dimensions";
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
        return "Framebuffer incomplete, attached images must have same format";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
        return "Framebuffer incomplete, missing draw buffer";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
        return "Framebuffer incomplete, missing read buffer";
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
        return "Unsupported framebuffer format";
    default:
        return "";
    }
}

} // namespace

bool reportGLError(GLenum error, const char* label) {
    if (error == GL_NO_ERROR)
        return true;
    std::cout << "OpenGL ERROR: " << errorText(error);
    printLabelSuffix(label);
    // std::endl also flushes, so the line appears at once rather than waiting in the stream
    // buffer.
    std::cout << std::endl;
    return false;
}

bool reportFramebufferStatus(GLenum status, const char* label) {
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT)
        return true;
    std::cout << "Framebuffer ERROR: " << statusText(status);
    printLabelSuffix(label);
    std::cout << std::endl;
    return false;
}

bool checkGLError(const char* label) {
    return reportGLError(glGetError(), label);
}

bool checkFramebufferStatus(const char* label) {
    return reportFramebufferStatus(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), label);
}

} // namespace Tamb
