#include "app/gl_startup.h"

// GLEW first: it must precede every other GL header.
#include <GL/glew.h>

#include <GL/freeglut.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "app/core.h"
#include "app/state.h"
#include "browsing/files/piece_files.h"
#include "util/noise_library.h"
#include "util/noise_textures.h"
#include "util/runtime_files.h"
#include "util/shader_object.h"

namespace {

void link_noise_program(Tamb::ProgramObject& program) {
    program.init();
    Tamb::ShaderObject fragment(Tamb::runtimeFilePath("Noise.frag"), 0);
    Tamb::ShaderObject vertex(Tamb::runtimeFilePath("Noise.vert"), 1);
    program.attach(Tamb::noiseLibraryFragment());
    program.attach(fragment);
    program.attach(vertex);
    program.link();
    // The linked program keeps working without the two file shaders.
    fragment.deinit();
    vertex.deinit();
}

// "Noise.frag" with NOISE_FREE defined right after its #version line, which
// must stay first; empty when the file cannot be read.
std::string noise_free_fragment_source() {
    std::ifstream file(Tamb::runtimeFilePath("Noise.frag"), std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file || text.empty())
        return {};
    const std::size_t versionEnd = text.rfind("#version", 0) == 0 ? text.find('\n') : std::string::npos;
    const std::size_t at = versionEnd == std::string::npos ? 0 : versionEnd + 1;
    text.insert(at, "#define NOISE_FREE 1\n");
    return text;
}

bool link_noise_free_program(Tamb::ProgramObject& program) {
    const std::string text = noise_free_fragment_source();
    if (text.empty())
        return false;
    program.init();
    Tamb::ShaderObject fragment;
    fragment.loadSource(0, text);
    Tamb::ShaderObject vertex(Tamb::runtimeFilePath("Noise.vert"), 1);
    program.attach(fragment);
    program.attach(vertex);
    const bool linked = program.link();
    fragment.deinit();
    vertex.deinit();
    return linked;
}

// The first start-up of the process enters the current State; later ones
// (a context the toolkit re-created) only restore its OpenGL settings.
bool stateEntered = false;
bool enteredByLastStartup = false;

// The noise library and program are made for the current context.
bool& noise_ready() {
    static bool ready = false;
    return ready;
}

// The noise-free program was linked (or found impossible) in the current context.
enum class NoiseFree { Unknown, Linked, Unavailable };
NoiseFree& noise_free_state() {
    static NoiseFree state = NoiseFree::Unknown;
    return state;
}

// The interior-colour evaluator's gl_init has run in the current context.
bool& pmvc_ready() {
    static bool ready = false;
    return ready;
}

bool usable_context() {
    return glGetString(GL_VERSION) != nullptr && glCreateProgramObjectARB != nullptr;
}

} // namespace

void ensure_glut() {
    // Asked of freeglut itself: a second glutInit would end the process too,
    // and a test may have made the first.
    if (glutGet(GLUT_INIT_STATE))
        return;
    int argc = 1;
    char name[] = "lumivo";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
}

bool noise_program_ready() {
    return noise_ready();
}

bool pmvc_programs_ready() {
    return pmvc_ready();
}

bool ensure_pmvc() {
    if (pmvc_ready())
        return true;
    if (!usable_context())
        return false;
    // Its programs and its solid-angle texture, and the view whose context its
    // computations make current (its large render targets come with the
    // first cut).
    Core& core = Core::instance();
    core.cut.pmvc.gl_init(&core.viewer);
    pmvc_ready() = true;
    return true;
}

bool ensure_noise_program() {
    if (noise_ready())
        return true;
    if (!usable_context())
        return false;
    Tamb::create_noise_shader_library();
    link_noise_program(Core::instance().noiseProgram);
    noise_ready() = true;
    return true;
}

Tamb::ProgramObject* ensure_noise_free_program() {
    NoiseFree& state = noise_free_state();
    if (state == NoiseFree::Unknown && usable_context())
        state = link_noise_free_program(Core::instance().noiseFreeProgram) ? NoiseFree::Linked
                                                                            : NoiseFree::Unavailable;
    return state == NoiseFree::Linked ? &Core::instance().noiseFreeProgram : nullptr;
}

bool gl_startup() {
    Core& core = Core::instance();
    if (!usable_context()) {
        std::cout << "OpenGL start-up skipped: no usable OpenGL context" << std::endl;
        return false;
    }
    // The interior-colour evaluator's programs come after the first frame
    // (ensure_pmvc); its worker contexts (from the shell) start on the first
    // computation.
    pmvc_ready() = false;
    core.cut.pmvc.set_worker_factory(core.pmvcWorkers);
    noise_ready() = false;
    noise_free_state() = NoiseFree::Unknown;
    // The Scene's noise volume gets two names of this context. The first
    // start-up sets the default texels; a re-created context gets back the
    // texels the volume holds (a ".noise" file loaded before).
    core.scene.noise.gl_generate_names();
    // The Scene's stroke renderer: its framebuffer and "brush.png"; storage
    // comes with the view's first resize.
    core.scene.renderer.gl_init();
    if (core.scene.noise.N == 0)
        core.scene.noise.set_default();
    else
        core.scene.noise.gl_upload();
    core.modeler.bgVrt.texture.init(GL_TEXTURE_2D, GL_REPEAT, GL_LINEAR);
    core.modeler.bgHrz.texture.init(GL_TEXTURE_2D, GL_REPEAT, GL_LINEAR);
    // The salad's stroke renderer. Pieces still in the salad (a re-created
    // context) get their volumes back under names of this context.
    core.salad.renderer.gl_init();
    for (Piece& piece : core.salad.pieces)
        upload_piece_noise(piece);
    glEnable(GL_CULL_FACE);

    // A re-created context must not start a new model behind the user's back.
    enteredByLastStartup = !stateEntered;
    if (enteredByLastStartup) {
        stateEntered = true;
        core.state->enter();
    }
    return true;
}

void restore_state_gl_settings() {
    // The first start-up's enter set them already, and the defaults after it
    // leave them as the mode wants.
    if (!enteredByLastStartup)
        Core::instance().state->restore_gl_settings();
}

void init_gl_state() {
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glPointSize(10.0f);
    glLineWidth(5.0f);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
}

void gl_shutdown() {
    Core::instance().meshBuffers.release();
    Core::instance().saladDisplay.release();
    Core::instance().browseDisplay.release();
    Core::instance().modelImage.release();
    noise_ready() = false;
    noise_free_state() = NoiseFree::Unknown;
    pmvc_ready() = false;
    Tamb::delete_noise_textures();
    Core::instance().cut.pmvc.gl_deinit();
    Core::instance().scene.noise.gl_delete_names();
    Core::instance().scene.renderer.gl_deinit();
    Core::instance().modeler.gl_deinit();
    // The pieces' texture names, then the salad's renderer.
    Core::instance().salad.gl_deinit();
    // The noise program and the library's shaders go with the context; forget
    // their names so a later start-up does not delete them in a new context.
    Core::instance().noiseProgram.handle = 0;
    Core::instance().noiseFreeProgram.handle = 0;
    Tamb::noiseLibraryFragment().handle = 0;
    Tamb::noiseLibraryVertex().handle = 0;
}
