/*
 * Creates, sources and compiles ARB shader objects, reporting GL errors and info logs on
 * std::cerr. The file constructor reads the whole file and hands its text to loadSource, which
 * creates the shader and compiles it at once. infoLog also serves program objects for their link
 * reports.
 */
#include "util/shader_object.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <utility>

#include "util/gl_error.h"

namespace Tamb {

// fileName and name are set before the open, so a failed open still leaves the path to report.
ShaderObject::ShaderObject(const std::string& path, int type) : fileName(path), name(path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::cerr << "ShaderObject::ShaderObject() - cannot open file: " << path << std::endl;
        return;
    }
    // istreambuf_iterator takes every byte, and binary mode applies no newline translation.
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    file.close();
    loadSource(type, text);
}

ShaderObject::ShaderObject(const char* path, int type) : ShaderObject(std::string(path), type) {}

// The source object is left with handle 0, so a deinit on it deletes nothing.
ShaderObject::ShaderObject(ShaderObject&& other) noexcept
    : handle(std::exchange(other.handle, 0)), fileName(std::move(other.fileName)),
      name(std::move(other.name)), source(std::move(other.source)), type(other.type) {}

ShaderObject& ShaderObject::operator=(ShaderObject&& other) noexcept {
    if (this != &other) {
        // The handle being replaced is not deleted here (no GL call outside
        // deinit); a caller that still owns one runs deinit first.
        handle = std::exchange(other.handle, 0);
        fileName = std::move(other.fileName);
        name = std::move(other.name);
        source = std::move(other.source);
        type = other.type;
    }
    return *this;
}

void ShaderObject::loadSource(int type, const std::string& text) {
    source = text;
    this->type = type;
    // Any non-zero type makes a vertex shader, and 0 makes a fragment shader.
    handle = glCreateShaderObjectARB(type != 0 ? GL_VERTEX_SHADER_ARB : GL_FRAGMENT_SHADER_ARB);
    checkGLError("ShaderObject::loadSource() - cannot create");
    const GLcharARB* string = source.c_str();
    // The exact size is passed, so GL reads the whole text as held in source.
    const GLint length = static_cast<GLint>(source.size());
    glShaderSourceARB(handle, 1, &string, &length);
    checkGLError("ShaderObject::loadSource() - cannot set shader source");
    compile();
}

bool ShaderObject::compile() {
    glCompileShaderARB(handle);
    GLint status = 0;
    glGetObjectParameterivARB(handle, GL_OBJECT_COMPILE_STATUS_ARB, &status);
    const std::string label = "ShaderObject::compile() - compile errror. (" + fileName + ")";
    // The GL error check runs first. Either a reported error or a zero compile status counts as
    // failure.
    const bool ok = checkGLError(label.c_str()) && status != 0;
    if (!ok) {
        const std::string log = infoLog(handle);
        if (!log.empty())
            std::cerr << "(id:" << name << ") " << log << std::endl;
    }
    return ok;
}

std::string infoLog(GLhandleARB object) {
    GLint length = 0;
    glGetObjectParameterivARB(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
    if (length <= 0)
        return {};
    // length counts the terminating zero and written does not. For example, length 12 gives
    // written 11, and the resize drops the trailing zero.
    std::string log(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    glGetInfoLogARB(object, length, &written, log.data());
    log.resize(static_cast<std::size_t>(written));
    return log;
}

void ShaderObject::deinit() {
    if (handle != 0)
        glDeleteObjectARB(handle);
    // Zeroing the handle makes a second deinit do nothing.
    handle = 0;
}

} // namespace Tamb
