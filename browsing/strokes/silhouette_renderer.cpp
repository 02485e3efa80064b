#include <GL/glew.h>
#include <GL/glu.h>

#include "browsing/strokes/silhouette_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "browsing/strokes/silhouette_renderer_gl.h"
#include "browsing/strokes/silhouette_strokes.h"
#include "modeling/background_image.h"
#include "modeling/decoded_image.h"
#include "util/gl_error.h"
#include "util/gl_viewer.h"
#include "util/random.h"
#include "util/runtime_files.h"

namespace {

// The texture targets fixed-function texturing can enable on a unit.
constexpr GLenum TextureTargets[] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP,
                                     GL_TEXTURE_RECTANGLE_ARB};

// Saves and restores what glPushAttrib does not hold: the program in use and
// the active texture unit.
class ProgramAndUnit {
  public:
    ProgramAndUnit() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit_);
    }
    ~ProgramAndUnit() {
        glUseProgram(static_cast<GLuint>(program_));
        glActiveTexture(static_cast<GLenum>(unit_));
    }
    ProgramAndUnit(const ProgramAndUnit&) = delete;
    ProgramAndUnit& operator=(const ProgramAndUnit&) = delete;

  private:
    GLint program_ = 0;
    GLint unit_ = GL_TEXTURE0;
};

// Ids must reach the read-back as written: no texturing on any unit (a
// fixed-function unit left enabled by the surface drawing would tint them).
// Inside a pushed enable bit; leaves the active unit as it was.
void disable_texturing() {
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    for (GLint u = 0; u < units; ++u) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + u));
        for (const GLenum target : TextureTargets) glDisable(target);
    }
    glActiveTexture(static_cast<GLenum>(active));
}

// Between world points and window points (pixels, y from the top) with depth,
// for the viewport and matrices current when it was made.
class WindowMapping {
  public:
    static WindowMapping current() {
        WindowMapping m;
        glGetIntegerv(GL_VIEWPORT, m.viewport_);
        glGetDoublev(GL_MODELVIEW_MATRIX, m.modelview_);
        glGetDoublev(GL_PROJECTION_MATRIX, m.projection_);
        return m;
    }
    // x, y in window pixels and the window depth.
    Tamb::Vec3d to_window(const Tamb::Vec3d& point) const {
        GLdouble wx = 0.0, wy = 0.0, wz = 0.0;
        gluProject(point[0], point[1], point[2], modelview_, projection_, viewport_, &wx, &wy, &wz);
        return {wx, viewport_[3] - 1 - wy, wz};
    }
    // The window point, or nothing for a point at or behind the eye (where
    // the projection would mirror it).
    std::optional<Tamb::Vec2d> to_window_before_eye(const Tamb::Vec3d& point) const {
        // Clip w of the point; matrices are column-major.
        const double p[4] = {point[0], point[1], point[2], 1.0};
        double eye[4] = {0.0, 0.0, 0.0, 0.0};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) eye[r] += modelview_[c * 4 + r] * p[c];
        double eyeW = 0.0;
        for (int c = 0; c < 4; ++c) eyeW += projection_[c * 4 + 3] * eye[c];
        if (!(eyeW > 0.0)) return std::nullopt;
        const Tamb::Vec3d window = to_window(point);
        if (!std::isfinite(window[0]) || !std::isfinite(window[1])) return std::nullopt;
        return Tamb::Vec2d{window[0], window[1]};
    }
    Tamb::Vec3d to_world(const Tamb::Vec2d& window, double depth) const {
        GLdouble x = 0.0, y = 0.0, z = 0.0;
        gluUnProject(window[0], viewport_[3] - 1 - window[1], depth, modelview_, projection_, viewport_, &x, &y, &z);
        return {x, y, z};
    }

  private:
    GLint viewport_[4] = {0, 0, 0, 0};
    GLdouble modelview_[16] = {};
    GLdouble projection_[16] = {};
};

} // namespace

SilhouetteRenderer::SilhouetteRenderer() : gl_(std::make_unique<GLObjects>()) {}

SilhouetteRenderer::SilhouetteRenderer(const SilhouetteRenderer& other)
    : featureLines(other.featureLines), lines(other.lines), strokes(other.strokes),
      pixels(other.pixels), visible(other.visible), ribbons(other.ribbons), anchors(other.anchors),
      gl_(std::make_unique<GLObjects>(*other.gl_)), width_(other.width_), height_(other.height_),
      storagePending_(other.storagePending_), reprojected_(other.reprojected_) {}

SilhouetteRenderer& SilhouetteRenderer::operator=(const SilhouetteRenderer& other) {
    featureLines = other.featureLines;
    lines = other.lines;
    strokes = other.strokes;
    pixels = other.pixels;
    visible = other.visible;
    ribbons = other.ribbons;
    anchors = other.anchors;
    *gl_ = *other.gl_;
    width_ = other.width_;
    height_ = other.height_;
    storagePending_ = other.storagePending_;
    reprojected_ = other.reprojected_;
    return *this;
}

SilhouetteRenderer::~SilhouetteRenderer() = default;

void SilhouetteRenderer::gl_init() {
    gl_->fbo.deinit();
    gl_->fbo.init();
    gl_->depth.deinit();
    gl_->depth.init();
    gl_->color.deinit();
    gl_->color.init();
    // New names have no storage until the next gl_resize.
    gl_->depth.width = gl_->depth.height = 0;
    gl_->color.width = gl_->color.height = 0;
    width_ = height_ = 0;
    storagePending_ = false;
    load_brush();
}

void SilhouetteRenderer::load_brush() {
    DecodedImage image;
    if (!decodeImage(Tamb::runtimeFilePath("brush.png"), image)) return;
    // Brush images load like background images: the same format by channel count.
    const GLenum format = BackgroundImage::pixelFormat(image.channels);
    gl_->brush.init(GL_TEXTURE_2D, GL_REPEAT, GL_LINEAR);
    gl_->brush.bind();
    // Rows of 1- and 3-channel images need not be 4-byte aligned.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    const GLint built = gluBuild2DMipmaps(GL_TEXTURE_2D, static_cast<GLint>(format), static_cast<GLint>(image.width),
                                          static_cast<GLint>(image.height), format, GL_UNSIGNED_BYTE,
                                          image.pixels.data());
    glPopClientAttrib();
    if (built == 0) {
        gl_->brush.internalFormat = static_cast<GLint>(format);
        gl_->brush.width = static_cast<GLsizei>(image.width);
        gl_->brush.height = static_cast<GLsizei>(image.height);
        gl_->brush.format = format;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl_->brush.unbind();
}

void SilhouetteRenderer::gl_deinit() {
    gl_->fbo.deinit();
    gl_->depth.deinit();
    gl_->color.deinit();
    gl_->brush.deinit();
}

void SilhouetteRenderer::gl_resize(int width, int height) {
    // Without gl_init (or after gl_deinit) there is nothing to give storage to.
    if (gl_->fbo.id == 0 || gl_->color.id == 0 || gl_->depth.id == 0) return;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    storagePending_ = true;
    // A zero size is reported now, as the resize that caused it.
    if (width_ == 0 || height_ == 0) make_storage();
}

void SilhouetteRenderer::make_storage() {
    if (!storagePending_ || gl_->fbo.id == 0 || gl_->color.id == 0 || gl_->depth.id == 0) return;
    storagePending_ = false;
    const GLsizei w = width_;
    const GLsizei h = height_;
    gl_->color.allocate(GL_RGBA8, w, h);
    gl_->depth.allocate(GL_DEPTH_COMPONENT, w, h);
    gl_->fbo.bind();
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                 gl_->color.id);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 gl_->depth.id);
    Tamb::checkFramebufferStatus("SilhouetteRendererT::gl_resize");
    gl_->fbo.unbind();
}

void SilhouetteRenderer::clear() {
    featureLines.clear();
    lines.clear();
    strokes.clear();
    visible.clear();
    ribbons.clear();
    anchors.clear();
    reprojected_ = false;
}

void SilhouetteRenderer::run_update(Tamb::GLViewer& viewer, SilhouetteSceneHooks& hooks) {
    viewer.makeCurrent();
    hooks.collect_feature_lines();
    lines = featureLines;
    hooks.extract_silhouettes(viewer.camera.eye, lines);

    std::size_t pointCount = 0;
    for (const Tamb::Polyline3d& line : lines) pointCount += line.points.size();

    // Nothing read back (no storage yet, or an incomplete target): nothing is
    // visible; the zeros of pixels would otherwise decode as point 0.
    const std::vector<unsigned char> nothingRead;
    const bool read = render_id_pass(hooks);
    visible = SilhouetteStrokes::visible_from_pixels(read ? pixels : nothingRead, pointCount);
    SilhouetteStrokes::fill_single_gaps(visible);

    // GLViewer::project's mapping (window y from the top) with the viewport and
    // matrices read once, instead of making the context current and querying
    // them again for every visible point.
    viewer.makeCurrent();
    const WindowMapping mapping = WindowMapping::current();
    SilhouetteStrokes::StrokeDepths depths;
    strokes = SilhouetteStrokes::visible_runs(
        lines, visible, [&](const Tamb::Vec3d& point) { return mapping.to_window(point); }, depths);
    const double size = static_cast<double>(width()) + static_cast<double>(height());
    SilhouetteStrokes::drop_short_strokes(strokes, depths, SilhouetteStrokes::MinRunLengthPerSize * size);
    SilhouetteStrokes::smooth_strokes(strokes, depths);
    SilhouetteStrokes::resample_strokes(strokes, depths, SilhouetteStrokes::SpacingPerSize * size);
    strokes = SilhouetteStrokes::split_random_strokes(strokes, [] { return Tamb::rand(); }, depths);
    ribbons = SilhouetteStrokes::make_ribbons(strokes);
    anchors.assign(strokes.size(), {});
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const std::vector<Tamb::Vec2d>& points = strokes[i].points;
        anchors[i].reserve(points.size());
        for (std::size_t k = 0; k < points.size(); ++k)
            anchors[i].push_back(mapping.to_world(points[k], k < depths[i].size() ? depths[i][k] : 0.0));
    }
    reprojected_ = false;
}

void SilhouetteRenderer::reproject(Tamb::GLViewer& viewer) {
    viewer.makeCurrent();
    const WindowMapping mapping = WindowMapping::current();
    strokes.resize(anchors.size());
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        std::vector<Tamb::Vec2d>& points = strokes[i].points;
        points.clear();
        for (const Tamb::Vec3d& anchor : anchors[i]) {
            const std::optional<Tamb::Vec2d> window = mapping.to_window_before_eye(anchor);
            // A stroke reaching behind the eye has no picture on this side of it.
            if (!window) {
                points.clear();
                break;
            }
            points.push_back(*window);
        }
    }
    ribbons = SilhouetteStrokes::make_ribbons(strokes);
    reprojected_ = true;
}

bool SilhouetteRenderer::render_id_pass(SilhouetteSceneHooks& hooks) {
    const GLsizei w = width();
    const GLsizei h = height();
    pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    if (gl_->fbo.id == 0 || w == 0 || h == 0) return false;
    make_storage();

    const ProgramAndUnit savedProgramAndUnit;
    gl_->fbo.bind();
    // An incomplete target (its storage refused) holds no ids; reading it would
    // leave zeros, which decode as point 0.
    const bool complete = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
    if (complete) {
        glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT |
                     GL_POLYGON_BIT | GL_VIEWPORT_BIT);
        glUseProgram(0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor3f(1.0f, 1.0f, 1.0f);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        // Exact id bytes: no dithering, fog, alpha test or texturing.
        glDisable(GL_DITHER);
        glDisable(GL_FOG);
        glDisable(GL_ALPHA_TEST);
        disable_texturing();
        // The visibility test is the depth test against the occluders.
        glEnable(GL_DEPTH_TEST);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

        hooks.draw_occluders();

        glPointSize(SilhouetteStrokes::IdPointSize);
        // No empty glBegin/glEnd pair: after one, llvmpipe drops the next line strip.
        const bool anyPoint =
            std::any_of(lines.begin(), lines.end(),
                        [](const Tamb::Polyline3d& line) { return !line.points.empty(); });
        if (anyPoint) {
            glBegin(GL_POINTS);
            std::size_t index = 0;
            for (const Tamb::Polyline3d& line : lines) {
                for (const Tamb::Vec3d& point : line.points) {
                    // Beyond the id range a point would alias another; it stays hidden.
                    if (index >= SilhouetteStrokes::MaxIdPoints) break;
                    const std::array<unsigned char, 3> id = SilhouetteStrokes::id_color(index++);
                    glColor3ubv(id.data());
                    glVertex3dv(&point[0]);
                }
            }
            glEnd();
        }
        glPopAttrib();

        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glPopClientAttrib();
        glFinish();
    }
    gl_->fbo.unbind();
    return complete;
}

void SilhouetteRenderer::draw() {
    const GLsizei w = width();
    const GLsizei h = height();
    // Nothing to show; a zero size would also make the projection invalid.
    if (ribbons.empty() || w == 0 || h == 0) return;
    const ProgramAndUnit savedProgramAndUnit;
    glPushAttrib(GL_TRANSFORM_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, static_cast<double>(w), static_cast<double>(h), 0.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT | GL_CURRENT_BIT);
    glUseProgram(0);
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    // y runs down here, which mirrors the winding; strips show either way.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The brush alone, on unit 0 where the strip's coordinates go. Without a
    // brush image the strokes are plain red: the default texture might hold
    // someone else's image, so texturing stays off.
    glActiveTexture(GL_TEXTURE0);
    disable_texturing();
    if (gl_->brush.id != 0) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, gl_->brush.id);
        // The brush's own colours and alpha, whatever the unit was left with.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    }
    glColor3d(1.0, 0.0, 0.0);
    // Every ribbon a strip of one multi-draw from client arrays: a software
    // rasteriser pays for each draw, and a view holds hundreds of ribbons.
    std::vector<GLfloat> positions;
    std::vector<GLfloat> texCoords;
    std::vector<GLint> firsts;
    std::vector<GLsizei> counts;
    for (const std::vector<Tamb::Vec2d>& ribbon : ribbons) {
        const std::size_t pairs = ribbon.size() / 2;
        // Fewer than two pairs make no triangle.
        if (pairs < 2)
            continue;
        firsts.push_back(static_cast<GLint>(positions.size() / 2));
        counts.push_back(static_cast<GLsizei>(2 * pairs));
        for (std::size_t j = 0; j < pairs; ++j) {
            const double s = static_cast<double>(j) / static_cast<double>(pairs - 1);
            for (int side = 0; side < 2; ++side) {
                const Tamb::Vec2d& p = ribbon[2 * j + static_cast<std::size_t>(side)];
                positions.push_back(static_cast<GLfloat>(p[0]));
                positions.push_back(static_cast<GLfloat>(p[1]));
                texCoords.push_back(static_cast<GLfloat>(s));
                texCoords.push_back(static_cast<GLfloat>(side));
            }
        }
    }
    if (!firsts.empty()) {
        GLint arrayBuffer = 0;
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, positions.data());
        glClientActiveTexture(GL_TEXTURE0);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
        glMultiDrawArrays(GL_TRIANGLE_STRIP, firsts.data(), counts.data(), static_cast<GLsizei>(firsts.size()));
        glPopClientAttrib();
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    }
    glPopAttrib();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}
