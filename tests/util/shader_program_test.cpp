/*
 * Tests ShaderObject and ProgramObject against a live GL context from GLContextTest, using the ARB
 * shader-object calls. Shader text is written to files in a directory for this process. Type 0
 * compiles as a fragment shader; the cases show types 1 and 7 compiling as vertex shaders.
 * ConsoleCapture collects the output: load and compile failures go to stderr, and OpenGL errors go
 * to stdout labelled with the program's name. That name is the file name of the shader most
 * recently attached. Destroying either object leaves its GL object alive, and only deinit deletes
 * it.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "tests/support/console_capture.h"
#include "tests/support/gl_test_context.h"
#include "util/gl_error.h"
#include "util/program_object.h"
#include "util/shader_object.h"

namespace {

using Tamb::testing::ConsoleCapture;

// Minimal shaders in old-style GLSL using fixed-function built-ins. The fragment shader declares
// the uniform level so the program test has one to look up.
constexpr const char* VertexText = "void main() { gl_Position = ftransform(); }\n";
constexpr const char* FragmentText =
    "uniform float level;\nvoid main() { gl_FragColor = vec4(level); }\n";

// Reads one integer parameter of a shader or program object. If the query fails, the value stays
// 0.
GLint objectParameter(GLhandleARB object, GLenum parameter) {
    GLint value = 0;
    glGetObjectParameterivARB(object, parameter, &value);
    return value;
}

// Shader files in a directory of their own.
class ShaderFiles : public Tamb::testing::GLContextTest {
  protected:
    void SetUp() override {
        // The base SetUp runs first because it sets up the GL context. The directory name includes
        // the process id, so concurrent test processes do not share files.
        GLContextTest::SetUp();
        directory = std::filesystem::path(::testing::TempDir()) /
                    ("lumivo_shaders_" + std::to_string(::getpid()));
        std::filesystem::create_directories(directory);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::string write(const std::string& fileName, const std::string& text) {
        const std::string path = (directory / fileName).string();
        // Binary mode keeps the file byte-equal to the text later compared with shader.source.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path directory;
};

using ShaderObjectTest = ShaderFiles;

TEST_F(ShaderObjectTest, AMissingFileIsReportedAndLeavesNoShader) {
    ConsoleCapture console;
    const std::string path = (directory / "missing.frag").string();
    // This is the const char* constructor. The file cannot be opened, so the handle stays 0 and
    // the source stays empty, yet fileName and getName still report the path.
    Tamb::ShaderObject shader(path.c_str(), 0);
    EXPECT_EQ(console.err(), "ShaderObject::ShaderObject() - cannot open file: " + path + "\n");
    EXPECT_EQ(console.out(), "");
    EXPECT_EQ(shader.handle, 0u);
    EXPECT_EQ(shader.fileName, path);
    EXPECT_EQ(shader.getName(), path);
    EXPECT_EQ(shader.source, "");
}

TEST_F(ShaderObjectTest, CompilesAFileAsTheKindItsTypeSelects) {
    struct Case {
        int type;
        GLenum kind;
    };
    const Case cases[] = {
        {0, GL_FRAGMENT_SHADER_ARB}, {1, GL_VERTEX_SHADER_ARB}, {7, GL_VERTEX_SHADER_ARB}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string text = c.type == 0 ? FragmentText : VertexText;
        const std::string path = write("shader" + std::to_string(c.type), text);
        ConsoleCapture console;
        Tamb::ShaderObject shader(path, c.type);
        ASSERT_NE(shader.handle, 0u);
        EXPECT_EQ(objectParameter(shader.handle, GL_OBJECT_SUBTYPE_ARB),
                  static_cast<GLint>(c.kind));
        EXPECT_EQ(objectParameter(shader.handle, GL_OBJECT_COMPILE_STATUS_ARB), GL_TRUE);
        EXPECT_EQ(shader.source, text);
        EXPECT_EQ(shader.type, c.type);
        EXPECT_EQ(shader.fileName, path);
        EXPECT_EQ(shader.getName(), path);
        EXPECT_EQ(console.out(), "");
        EXPECT_EQ(console.err(), "");
        // deinit is called explicitly because destruction would leave the compiled shader behind.
        shader.deinit();
    }
}

TEST_F(ShaderObjectTest, ACompileErrorPrintsTheLogWithTheName) {
    const std::string path = write("broken.frag", "void main() { this is not a shader }\n");
    ConsoleCapture console;
    Tamb::ShaderObject shader(path, 0);
    // The handle is non-zero even though compiling failed. The stderr text starts with
    // "(id:<path>) ", then a non-empty log, and ends with a newline.
    EXPECT_NE(shader.handle, 0u);
    const std::string err = console.err();
    EXPECT_EQ(err.rfind("(id:" + path + ") ", 0), 0u) << err;
    EXPECT_GT(err.size(), ("(id:" + path + ") \n").size());
    EXPECT_EQ(err.back(), '\n');
    EXPECT_EQ(console.out(), "");
    // A second compile of the same broken source still reports failure.
    EXPECT_FALSE(shader.compile());
    shader.deinit();
}

// Destruction leaves the GL shader alone (static shaders outlive the context);
// deinit deletes it.
TEST_F(ShaderObjectTest, OnlyDeinitDeletesTheShaderAndMovesHandOverTheHandle) {
    GLhandleARB handle = 0;
    {
        Tamb::ShaderObject shader;
        shader.loadSource(1, VertexText);
        handle = shader.handle;
        ASSERT_NE(handle, 0u);
    }
    // The object went out of scope, yet its handle still names a shader object, and the query
    // raised no GL error.
    EXPECT_EQ(objectParameter(handle, GL_OBJECT_TYPE_ARB), GL_SHADER_OBJECT_ARB);
    EXPECT_TRUE(Tamb::checkGLError(nullptr));

    Tamb::ShaderObject first;
    first.loadSource(0, FragmentText);
    // The move leaves first with handle 0, so only second owns the GL shader.
    Tamb::ShaderObject second(std::move(first));
    EXPECT_EQ(first.handle, 0u);
    EXPECT_NE(second.handle, 0u);
    const GLhandleARB moved = second.handle;
    second.deinit();
    EXPECT_EQ(second.handle, 0u);
    objectParameter(moved, GL_OBJECT_TYPE_ARB);
    // After deinit the moved handle is gone, so querying it raises a GL error.
    EXPECT_NE(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); // no longer an object
    // Deletes the shader left behind by the destroyed object from the earlier block.
    glDeleteObjectARB(handle);
}

using ProgramObjectTest = ShaderFiles;

TEST_F(ProgramObjectTest, TheLastShaderAttachedNamesTheProgram) {
    const std::string vertexPath = write("a.vert", VertexText);
    const std::string fragmentPath = write("b.frag", FragmentText);
    Tamb::ShaderObject vertex(vertexPath, 1);
    Tamb::ShaderObject fragment(fragmentPath, 0);

    ConsoleCapture console;
    Tamb::ProgramObject program;
    // The name is empty until a shader is attached.
    EXPECT_EQ(program.name, "");
    program.init();
    ASSERT_NE(program.handle, 0u);
    program.attach(vertex);
    EXPECT_EQ(program.name, vertexPath);
    program.attach(fragment);
    EXPECT_EQ(program.name, fragmentPath);
    EXPECT_TRUE(program.link());
    program.enable();
    // enable makes this the current program object.
    EXPECT_EQ(glGetHandleARB(GL_PROGRAM_OBJECT_ARB), program.handle);

    EXPECT_GE(program.getUniformLocation("level"), 0);
    EXPECT_EQ(console.err(), "");
    EXPECT_EQ(program.getUniformLocation("nothing"), -1);
    // A missing uniform returns -1 and logs the name of the last attached shader.
    EXPECT_EQ(console.err(), "(id:" + fragmentPath + ") no such uniform named nothing\n");
    // Unbinding leaves no program in use for later tests.
    glUseProgramObjectARB(0);
    EXPECT_EQ(console.out(), "");

    const GLhandleARB first = program.handle;
    // A second init gives a new handle and deletes the old program, so querying the old handle
    // raises an error.
    program.init();
    EXPECT_NE(program.handle, first);
    objectParameter(first, GL_OBJECT_TYPE_ARB);
    EXPECT_NE(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    program.deinit();
    EXPECT_EQ(program.handle, 0u);
    EXPECT_EQ(console.out(), "");
    vertex.deinit();
    fragment.deinit();
}

// A shader that could not be read has handle 0; attaching it is an OpenGL
// error reported under the program's new name, and so are the link errors.
TEST_F(ProgramObjectTest, ErrorsCarryTheNameOfTheLastShaderAttached) {
    const std::string missing = (directory / "missing.vert").string();
    ConsoleCapture console;
    Tamb::ShaderObject unreadable(missing, 1);
    Tamb::ShaderObject unnamed;
    Tamb::ProgramObject program;
    program.init();

    // Clearing drops the constructor's "cannot open" message, so only the attach output is
    // compared.
    console.clear();
    program.attach(unreadable);
    EXPECT_EQ(program.name, missing);
    // Attaching handle 0 is GL_INVALID_VALUE. The name has already taken the shader's path by the
    // time the error is reported.
    EXPECT_EQ(console.out(), "OpenGL ERROR: invalid value (Label: " + missing + "::attach())\n");

    // Without a program object both link checks find an error of their own.
    program.deinit();
    console.clear();
    EXPECT_FALSE(program.link());
    const std::string linkLine = "OpenGL ERROR: invalid value (Label: " + missing + "::link())\n";
    // Each of the two checks during link finds its own error, so the same line is printed twice.
    EXPECT_EQ(console.out(), linkLine + linkLine);

    console.clear();
    // A default-built shader has an empty name, so attaching it resets the program's name to "" as
    // well as raising the error.
    program.attach(unnamed);
    EXPECT_EQ(program.name, "");
    EXPECT_EQ(console.out(), "OpenGL ERROR: invalid value (Label: ::attach())\n");
    console.clear();
    program.link();
    // Only the start of the output is checked.
    EXPECT_EQ(console.out().rfind("OpenGL ERROR: invalid value (Label: ::link())\n", 0), 0u);
}

TEST_F(ProgramObjectTest, DeinitOfANeverInitialisedProgramDoesNothing) {
    ConsoleCapture console;
    Tamb::ProgramObject program;
    // deinit on a program that never got a handle prints nothing and keeps the handle at 0.
    program.deinit();
    EXPECT_EQ(program.handle, 0u);
    EXPECT_EQ(console.out(), "");
}

} // namespace
