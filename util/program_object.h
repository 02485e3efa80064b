#pragma once
// An ARB program object. The last shader attached names the program; that
// name prefixes every check label ("<name>::link()"). A plain value holding
// the program name: the destructor leaves the GL program alone, only deinit
// deletes it. Uniform values are set by the users with the plain uniform
// calls on the location returned by getUniformLocation.
// Declared without GL types (util/gl_plain_types.h): model headers hold one.

#include <string>

namespace Tamb {

class ShaderObject;

struct ProgramObject {
    unsigned handle = 0;
    std::string name;

    // Releases what was held, then creates a new program object.
    void init();
    void deinit();
    void attach(const ShaderObject& shader);
    // False (with the info log on std::cerr) when the link failed.
    bool link();
    // Makes the program current. Users return to the fixed-function pipeline
    // with glUseProgramObjectARB(0).
    void enable();
    // -1 (reported on std::cerr) when the program has no such active uniform.
    int getUniformLocation(const std::string& uniform) const;

  private:
    bool check(const char* operation) const;
};

} // namespace Tamb
