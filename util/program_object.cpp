/*
 * Wraps ARB program-object calls and checks the GL error after each one. Reports are labelled with
 * the name taken from the last attached shader. The expected order is init, one or more attach
 * calls, link, then enable and getUniformLocation.
 */
#include "util/program_object.h"

#include <iostream>

#include "util/gl_error.h"
#include "util/gl_plain_types.h"
#include "util/shader_object.h"

namespace Tamb {

bool ProgramObject::check(const char* operation) const {
    // For example, a name of "a.vert" and the operation "::link()" give the label
    // "a.vert::link()".
    const std::string label = name + operation;
    return checkGLError(label.c_str());
}

void ProgramObject::init() {
    // Releases any program already held, so calling init twice does not drop the old handle
    // unreleased.
    deinit();
    handle = glCreateProgramObjectARB();
    check("::init()");
}

void ProgramObject::deinit() {
    if (handle != 0) {
        glDeleteObjectARB(handle);
        handle = 0;
    }
    check("::deinit()");
}

void ProgramObject::attach(const ShaderObject& shader) {
    glAttachObjectARB(handle, shader.handle);
    name = shader.getName();
    check("::attach()");
}

bool ProgramObject::link() {
    glLinkProgramARB(handle);
    GLint status = 0;
    glGetObjectParameterivARB(handle, GL_OBJECT_LINK_STATUS_ARB, &status);
    // check always runs before status is read. A pending GL error fails the link even when the
    // status is non-zero, and a zero status fails it without any GL error.
    const bool ok = check("::link()") && status != 0;
    if (!ok) {
        const std::string log = infoLog(handle);
        if (!log.empty())
            std::cerr << "(id:" << name << ") " << log << std::endl;
    }
    // Reports what reading the log itself raised (a program handle of 0, say).
    check("::link()");
    return ok;
}

void ProgramObject::enable() {
    glUseProgramObjectARB(handle);
    check("::enable()");
}

GLint ProgramObject::getUniformLocation(const std::string& uniform) const {
    const GLint location = glGetUniformLocationARB(handle, uniform.c_str());
    if (location == -1)
        std::cerr << "(id:" << name << ") no such uniform named " << uniform << std::endl;
    return location;
}

} // namespace Tamb
