#pragma once
// One ARB shader object compiled from a file or from source text.
//
// Owns its GL shader, so it is move-only. The destructor makes no OpenGL call:
// shader objects with static storage outlive the view's context, and a call
// then would go to no context (or to the wrong one). deinit, run while the
// context is current (at GL shut-down), deletes the shader.

#include <GL/glew.h>

#include <string>

namespace Tamb {

class ShaderObject {
  public:
    // Handle 0, empty strings.
    ShaderObject() = default;
    // Reads the file (binary) and compiles it; type 0 is a fragment shader, any
    // other value a vertex shader. A file that cannot be opened is reported on
    // std::cerr and leaves handle 0.
    ShaderObject(const std::string& path, int type);
    ShaderObject(const char* path, int type);

    ShaderObject(const ShaderObject&) = delete;
    ShaderObject& operator=(const ShaderObject&) = delete;
    ShaderObject(ShaderObject&& other) noexcept;
    ShaderObject& operator=(ShaderObject&& other) noexcept;
    ~ShaderObject() = default;

    // Creates the shader of the kind given by type, sets the text and compiles it.
    void loadSource(int type, const std::string& text);
    // Compiles handle; false (with the info log on std::cerr) when it failed.
    bool compile();
    // Deletes the GL shader when there is one; needs the context current.
    void deinit();

    std::string getName() const { return name; }

    GLhandleARB handle = 0;
    std::string fileName; // the path read, used in the compile label
    std::string name;     // shown in log lines; names the program it is attached to
    std::string source;
    int type = 0;
};

// The info log of a shader or program object, without the terminating zero;
// empty when there is none.
std::string infoLog(GLhandleARB object);

} // namespace Tamb
