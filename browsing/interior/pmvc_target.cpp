/*
 * Runs the interior-colour passes in one OpenGL context. init builds the solid-angle texture and
 * the prepare and reduce programs, and make_targets builds the depth and two colour targets on one
 * framebuffer. evaluate runs push_views, then render_batch and integrate for each batch, then
 * pop_views. A batch lays each point's six faces side by side, P points per row in R rows;
 * integrate weights every texel, halves the area until each face is one texel, reads them back and
 * divides the weighted colour by the weight. The units set in init (colour 0, depth 1, weights 2)
 * must match the bindings in integrate.
 */
#include <GL/glew.h>

#include "browsing/interior/pmvc_target.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <utility>

#include "browsing/interior/pmvc_clusters.h"
#include "browsing/interior/pmvc_gl.h"
#include "browsing/interior/pmvc_input.h"
#include "browsing/interior/pmvc_solid_angles.h"
#include "util/gl_error.h"
#include "util/runtime_files.h"
#include "util/shader_object.h"

namespace {

using Tamb::Vec3d;

// The six cube views around a point: view direction and up vector.
constexpr Vec3d Direction[6] = {{1, 0, 0}, {0, -1, 0}, {-1, 0, 0},
                                {0, 1, 0}, {0, 0, 1},  {0, 0, -1}};
// Faces 4 and 5 look along plus and minus z, where an up of +z would be parallel to the view, so
// they take +y.
constexpr Vec3d Up[6] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};

// The texture really has the size asked for (an allocation the driver could
// not satisfy leaves level 0 empty).
bool allocated(Tamb::TextureObject& texture) {
    texture.bind();
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(texture.target, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(texture.target, 0, GL_TEXTURE_HEIGHT, &height);
    texture.unbind();
    // width > 0 also refuses a texture asked for with side 0.
    return width == texture.width && height == texture.height && width > 0;
}

// Acts on the bound framebuffer; integrate passes 0 to detach the depth texture while it samples
// it.
void attachDepth(GLuint id) {
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_RECTANGLE_ARB,
                              id, 0);
}

// One quad over (x0, y0) - (x1, y1) whose texture coordinates are its
// positions: rectangle textures are addressed in pixels.
void drawQuad(int x0, int y0, int x1, int y1) {
    const float l = static_cast<float>(x0);
    const float b = static_cast<float>(y0);
    const float r = static_cast<float>(x1);
    const float t = static_cast<float>(y1);
    glBegin(GL_QUADS);
    glTexCoord2f(l, b);
    glVertex2f(l, b);
    glTexCoord2f(r, b);
    glVertex2f(r, b);
    glTexCoord2f(r, t);
    glVertex2f(r, t);
    glTexCoord2f(l, t);
    glVertex2f(l, t);
    glEnd();
}

void drawQuad(int w, int h) {
    drawQuad(0, 0, w, h);
}

// The prepare pass over the batch's used area, each point's six faces with
// the near plane they were rendered with (the u_zNear uniform at location):
// one quad when the batch shares one, else one per run of points of a row
// that share one; the area no point uses with the scene's.
void prepareWithNears(const PmvcBatchGeometry& g, int N, int count, const double* nears,
                      double sceneNear, GLint location) {
    auto quad = [&](int x0, int y0, int x1, int y1, double zNear) {
        glUniform1fARB(location, static_cast<float>(zNear));
        drawQuad(x0, y0, x1, y1);
    };
    // all_of over an empty range is true, so count 0 also takes the single quad, drawn with the
    // scene's near plane.
    if (count == 0 || std::all_of(nears, nears + count, [&](double z) { return z == nears[0]; })) {
        quad(0, 0, g.W0, g.H0, count == 0 ? sceneNear : nears[0]);
        return;
    }
    // Width in pixels of one point's six faces.
    const int block = 6 * N;
    for (int r = 0; r < g.R; ++r) {
        const int first = r * g.P;
        // Once a row starts past the last point, every row from there up to H0 is unused, so one
        // quad with the scene's near covers them all.
        if (first >= count) {
            quad(0, N * r, g.W0, g.H0, sceneNear);
            return;
        }
        const int used = std::min(g.P, count - first);
        int start = 0;
        // c runs to used inclusive so that c == used flushes the last run. For a row whose nears
        // are a, a, b: c = 1 continues, c = 2 draws blocks 0 to 2 with a, and c = 3 draws block 2
        // to 3 with b.
        for (int c = 1; c <= used; ++c) {
            if (c < used && nears[first + c] == nears[first + start])
                continue;
            quad(block * start, N * r, block * c, N * (r + 1), nears[first + start]);
            start = c;
        }
        // Only a partly filled row (the batch's last) has unused blocks to cover here.
        if (used < g.P)
            quad(block * used, N * r, g.W0, N * (r + 1), sceneNear);
    }
}

bool linkFragmentProgram(Tamb::ProgramObject& program, const char* file) {
    // Deleting first lets init run again on the same program object.
    program.deinit();
    program.init();
    Tamb::ShaderObject shader(Tamb::runtimeFilePath(file), 0);
    program.attach(shader);
    // A shader that failed to compile (handle 0) skips the link and counts as a failure.
    const bool linked = shader.handle != 0 && program.link();
    // The program keeps the attached shader alive; it goes with the program.
    shader.deinit();
    return linked;
}

} // namespace

PmvcBatchGeometry PmvcBatchGeometry::of(int texSize, int N) {
    PmvcBatchGeometry g;
    // Non-positive sizes give all zeros, hence capacity 0, which init reports as false.
    if (N <= 0 || texSize <= 0)
        return g;
    // For texSize 1024 and N 32: P = 5, R = 32, W0 = 960, H0 = 1024, so 160 points fit in a batch
    // and the last 64 columns stay unused.
    g.P = texSize / (6 * N);
    g.R = texSize / N;
    g.W0 = 6 * N * g.P;
    g.H0 = N * g.R;
    return g;
}

void PmvcBatchGeometry::block(int k, int m, int N, int& x, int& y) const {
    // For P = 5, N = 32, k = 7, m = 2: column 2 and row 1, so x = 384 + 64 = 448 and y = 32.
    const int c = k % P;
    const int r = k / P;
    x = 6 * N * c + m * N;
    y = N * r;
}

PmvcTarget::PmvcTarget() : gl_(std::make_unique<GLObjects>()) {}

// Defaulted here, where GLObjects is complete, so unique_ptr can delete it.
PmvcTarget::~PmvcTarget() = default;

bool PmvcTarget::init(int side, std::ostream* report) {
    release_targets();
    texSize = side;
    // Each failure below only clears ok, so init still builds whatever it can.
    bool ok = batch().capacity() > 0;

    const std::vector<float> table = pmvc_solid_angle_table(N);
    gl_->areaWeight.init(GL_TEXTURE_RECTANGLE_ARB, GL_CLAMP, GL_NEAREST);
    // One weight per face texel, sampled by the prepare pass on unit 2.
    gl_->areaWeight.allocate(PmvcFormat::AreaWeight, N, N, GL_LUMINANCE, GL_FLOAT, table.data());
    if (!allocated(gl_->areaWeight)) {
        if (report != nullptr)
            *report << "Pmvc::gl_init(): the solid-angle texture could not be made; interior "
                       "colours stay white"
                    << std::endl;
        ok = false;
    }

    const bool prepared = linkFragmentProgram(gl_->prepare, "PmvcIntegralPrepare.frag");
    gl_->prepare.enable();
    // Sampler units are program state: set once here, they hold for every later prepare pass.
    glUniform1iARB(gl_->prepare.getUniformLocation("u_texColor"), 0);
    glUniform1iARB(gl_->prepare.getUniformLocation("u_texDepth"), 1);
    glUniform1iARB(gl_->prepare.getUniformLocation("u_texAreaWeight"), 2);
    glUseProgramObjectARB(0);
    const bool reduced = linkFragmentProgram(gl_->reduce, "PmvcIntegralReduce.frag");
    if (!prepared || !reduced) {
        if (report != nullptr)
            *report << "Pmvc::gl_init(): the interior-colour programs did not link; interior "
                       "colours stay white"
                    << std::endl;
        ok = false;
    }
    Tamb::checkGLError("Pmvc::gl_init()");
    return ok;
}

bool PmvcTarget::make_targets() {
    // Made in the middle of the view's drawing: the texture set-up (the
    // active unit's environment, its bindings) stays the view's.
    glPushAttrib(GL_TEXTURE_BIT);
    gl_->fbo.init();
    gl_->fbo.bind();
    gl_->depth.init(GL_TEXTURE_RECTANGLE_ARB, GL_CLAMP, GL_NEAREST);
    gl_->color[0].init(GL_TEXTURE_RECTANGLE_ARB, GL_CLAMP, GL_NEAREST);
    gl_->color[1].init(GL_TEXTURE_RECTANGLE_ARB, GL_CLAMP, GL_NEAREST);
    gl_->depth.allocate(GL_DEPTH_COMPONENT32, texSize, texSize, GL_DEPTH_COMPONENT,
                        GL_UNSIGNED_BYTE, nullptr);
    attachDepth(gl_->depth.id);
    Tamb::checkGLError("Pmvc::make_targets() depth");
    for (int i = 0; i < 2; ++i) {
        // color[0] receives the cube views and color[1] the prepared texels; the reduce passes
        // then alternate between them.
        gl_->color[i].allocate(PmvcFormat::Color, texSize, texSize, GL_RGBA, GL_UNSIGNED_BYTE,
                               nullptr);
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + i,
                                  GL_TEXTURE_RECTANGLE_ARB, gl_->color[i].id, 0);
        Tamb::checkGLError("Pmvc::make_targets() color");
    }
    const bool sized =
        allocated(gl_->depth) && allocated(gl_->color[0]) && allocated(gl_->color[1]);
    // The status is only checked when all three textures have their sizes.
    const bool complete = sized && Tamb::checkFramebufferStatus("Pmvc::make_targets()");
    glPopAttrib();
    if (!sized) {
        // Whatever part the driver did satisfy is given back.
        release_targets();
        // Set after release_targets, which resets the state to None.
        targets_ = Targets::Unallocatable;
    } else {
        targets_ = complete ? Targets::Made : Targets::Incomplete;
    }
    return targets_ == Targets::Made;
}

void PmvcTarget::release_targets() {
    gl_->fbo.deinit();
    gl_->depth.deinit();
    gl_->color[0].deinit();
    gl_->color[1].deinit();
    targets_ = Targets::None;
}

void PmvcTarget::deinit() {
    release_targets();
    gl_->areaWeight.deinit();
    gl_->prepare.deinit();
    gl_->reduce.deinit();
}

void PmvcTarget::evaluate(const PmvcInput& input, const Vec3d* points, const double* nears,
                          std::size_t count, Vec3d* out) {
    // Bound before push_views and left bound afterwards; the worker pool binds 0 after each call.
    gl_->fbo.bind();
    push_views(input);
    const std::size_t capacity = static_cast<std::size_t>(batch().capacity());
    // Batches hold at most capacity points; each batch's points, nears and results are offset by
    // the same first.
    for (std::size_t first = 0; first < count; first += capacity) {
        const std::size_t size = std::min(capacity, count - first);
        render_batch(input, points + first, nears + first, size);
        const std::vector<Vec3d> colours = integrate(input, static_cast<int>(size), nears + first);
        std::copy(colours.begin(), colours.end(), out + first);
    }
    pop_views();
}

void PmvcTarget::push_views(const PmvcInput& input) {
    // These groups cover the enables, viewport, depth range, clear values, masks, culling,
    // shading, and the draw and read buffers switched in render_batch and integrate; pop_views
    // restores them.
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_POLYGON_BIT | GL_LIGHTING_BIT | GL_PIXEL_MODE_BIT);
    // Each point loads its own projection (render_batch).
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glUseProgramObjectARB(0);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    // The weight comes from the true depth of the nearest surface: no offset
    // (the view draws its fills with one), no clip plane, the whole range.
    glDisable(GL_POLYGON_OFFSET_FILL);
    GLint clipPlanes = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &clipPlanes);
    for (GLint plane = 0; plane < clipPlanes; ++plane)
        glDisable(GL_CLIP_PLANE0 + static_cast<GLenum>(plane));
    glDepthRange(0.0, 1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Each side of a surface must show only its own colour: the reversed copy
    // of a triangle is the only one facing a point on its side.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glShadeModel(GL_SMOOTH);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);

    // Positions and colours from the input's buffer, no other array: an array
    // some drawing left enabled would be read past its end.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
    glDisableClientState(GL_FOG_COORD_ARRAY);
    // Starts at 1 in case the query leaves it unset. The loop counts down so the client-active
    // texture unit ends at unit 0.
    GLint coordinateSets = 1;
    glGetIntegerv(GL_MAX_TEXTURE_COORDS, &coordinateSets);
    for (GLint unit = coordinateSets - 1; unit >= 0; --unit) {
        glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, input.card.vertexBuffer);
    // Interleaved vertices of six floats: position at offset 0, colour at byte offset 12.
    glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
    glColorPointer(3, GL_FLOAT, 6 * sizeof(float),
                   reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // With the element buffer bound, the index pointers passed to the draw calls are byte offsets
    // into it.
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, input.card.indexBuffer);
}

void PmvcTarget::pop_views() {
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glPopClientAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

void PmvcTarget::render_batch(const PmvcInput& input, const Vec3d* points, const double* nears,
                              std::size_t count) {
    const PmvcBatchGeometry g = batch();
    glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (std::size_t k = 0; k < count; ++k) {
        const Vec3d& p = points[k];
        const double zNear = nears[k];
        // The projection is reloaded only when the near plane differs from the previous point's,
        // so a run of equal near planes loads it once.
        if (k == 0 || zNear != nears[k - 1]) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            // 90 degrees and aspect 1: each view covers exactly one cube face.
            gluPerspective(90.0, 1.0, zNear, input.zFar);
            glMatrixMode(GL_MODELVIEW);
        }
        if (drawing == PmvcDrawing::CulledClusters) {
            // Computed once per point and reused by all six faces in draw_input.
            facing_.resize(input.card.clusters.size());
            for (std::size_t i = 0; i < input.card.clusters.size(); ++i)
                facing_[i] = pmvc_may_face(input.card.clusters[i], p) ? 1 : 0;
        }
        for (int m = 0; m < 6; ++m) {
            int x = 0;
            int y = 0;
            g.block(static_cast<int>(k), m, N, x, y);
            glViewport(x, y, N, N);
            glLoadIdentity();
            const Vec3d c = p + Direction[m];
            gluLookAt(p[0], p[1], p[2], c[0], c[1], c[2], Up[m][0], Up[m][1], Up[m][2]);
            draw_input(input, zNear, p, m);
        }
    }
}

void PmvcTarget::draw_input(const PmvcInput& input, double zNear, const Vec3d& eye, int face) {
    switch (drawing) {
    case PmvcDrawing::AllClusters:
        if (input.card.indexCount > 0)
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(input.card.indexCount), GL_UNSIGNED_INT,
                           nullptr);
        return;
    case PmvcDrawing::CulledClusters:
        break;
    }
    // Neighbouring clusters in the buffer that are both drawn become one range.
    rangeCounts_.clear();
    rangeStarts_.clear();
    std::size_t end = 0;
    for (std::size_t i = 0; i < input.card.clusters.size(); ++i) {
        const PmvcCluster& cluster = input.card.clusters[i];
        if (!facing_[i] || !pmvc_may_show_in_face(cluster, eye, face, zNear, input.zFar))
            continue;
        if (!rangeCounts_.empty() && end == cluster.first) {
            rangeCounts_.back() += static_cast<int>(cluster.count);
        } else {
            rangeCounts_.push_back(static_cast<int>(cluster.count));
            rangeStarts_.push_back(
                reinterpret_cast<const void*>(std::size_t{cluster.first} * sizeof(unsigned)));
        }
        // end follows only drawn clusters, so a skipped cluster between two drawn ones keeps them
        // apart.
        end = std::size_t{cluster.first} + cluster.count;
    }
    if (!rangeCounts_.empty())
        glMultiDrawElements(GL_TRIANGLES, rangeCounts_.data(), GL_UNSIGNED_INT, rangeStarts_.data(),
                            static_cast<GLsizei>(rangeCounts_.size()));
}

std::vector<Vec3d> PmvcTarget::integrate(const PmvcInput& input, int count, const double* nears) {
    const PmvcBatchGeometry g = batch();
    int w = g.W0;
    int h = g.H0;
    std::vector<Vec3d> result(static_cast<std::size_t>(count));

    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, w, 0.0, h);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);

    // The depth texture is sampled next; as an attachment of the bound
    // framebuffer that read would be undefined.
    attachDepth(0);

    // Prepare: (w r, w g, w b, w) of every texel into color[1].
    glDrawBuffer(GL_COLOR_ATTACHMENT1_EXT);
    gl_->prepare.enable();
    // u_zNear changes per quad inside prepareWithNears; its location is looked up once here.
    const GLint nearLocation = gl_->prepare.getUniformLocation("u_zNear");
    glUniform1fARB(gl_->prepare.getUniformLocation("u_zFar"), static_cast<float>(input.zFar));
    glUniform1iARB(gl_->prepare.getUniformLocation("u_N"), N);
    glActiveTextureARB(GL_TEXTURE2_ARB);
    gl_->areaWeight.bind();
    glActiveTextureARB(GL_TEXTURE1_ARB);
    gl_->depth.bind();
    glActiveTextureARB(GL_TEXTURE0_ARB);
    gl_->color[0].bind();
    prepareWithNears(g, N, count, nears, input.zNear, nearLocation);
    glActiveTextureARB(GL_TEXTURE2_ARB);
    gl_->areaWeight.unbind();
    glActiveTextureARB(GL_TEXTURE1_ARB);
    gl_->depth.unbind();
    glActiveTextureARB(GL_TEXTURE0_ARB);
    gl_->color[0].unbind();
    glUseProgramObjectARB(0);

    // Reduce: log2 N halvings, ping-pong between the two colour targets.
    int passes = 0;
    // For a power-of-two N this is log2 N: N = 32 gives 5 passes.
    for (int side = N; side > 1; side /= 2)
        ++passes;
    gl_->reduce.enable();
    // The prepared texels are in color[1], so the first pass reads color[1] and writes color[0].
    int source = 1;
    int destination = 0;
    for (int pass = 0; pass < passes; ++pass) {
        gl_->color[source].bind();
        glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT + destination);
        // With W0 960, H0 1024 and N 32, five halvings leave 30 x 32 pixels: one texel per face, 6
        // P columns by R rows.
        w /= 2;
        h /= 2;
        drawQuad(w, h);
        std::swap(source, destination);
    }
    // After the last swap, destination names the texture that was bound last.
    gl_->color[destination].unbind();
    glUseProgramObjectARB(0);

    // Read-back: after the swap, source names the target written last.
    const int columns = 6 * g.P;
    std::vector<float> texels(static_cast<std::size_t>(columns) * g.R * 4);
    glFinish();
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT + source);
    glReadPixels(0, 0, columns, g.R, GL_RGBA, GL_FLOAT, texels.data());
    glFinish();
    Tamb::checkGLError("Pmvc::integrate()");
    attachDepth(gl_->depth.id);

    // The read is row-major, so point k's face m sits at row k / P and column 6 (k % P) + m. That
    // is index (k / P) 6 P + 6 (k % P) + m = 6 k + m.
    for (int k = 0; k < count; ++k) {
        float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int m = 0; m < 6; ++m)
            for (int channel = 0; channel < 4; ++channel)
                sum[channel] += texels[(static_cast<std::size_t>(6 * k + m)) * 4 + channel];
        // Summing all six faces' (w r, w g, w b, w) before dividing gives the weighted mean over
        // the whole cube.
        if (sum[3] > 0.0f) {
            const double weight = sum[3];
            result[k] = Vec3d(sum[0] / weight, sum[1] / weight, sum[2] / weight);
        } else {
            const double none = std::numeric_limits<double>::quiet_NaN();
            result[k] = Vec3d(none, none, none);
        }
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    return result;
}
