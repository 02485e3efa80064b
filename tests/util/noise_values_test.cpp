// The library's noise functions evaluated on the GPU against a CPU reference
// that reads the lattice gradients from the texel arrays by integer lattice
// coordinates. A wrong texel centre, texture orientation, index or gradient
// decode in the shader shows as a mismatch.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "tests/support/gl_test_context.h"
#include "util/noise_library.h"
#include "util/noise_textures.h"
#include "util/program_object.h"
#include "util/random.h"
#include "util/shader_object.h"

namespace {

// The framebuffer is Samples x 1 pixels, and pixel i evaluates the point origin + i * step.
constexpr int Samples = 256; // points per line, one pixel each

template <int D> using Point = std::array<double, D>;

// A double-precision copy of the noise functions that reads its gradients from its own copies of
// the two texel arrays, built at construction.
class NoiseReference {
  public:
    NoiseReference() : perm_(Tamb::make_perm_texels()), grad_(Tamb::make_grad_texels()) {}

    // Classic noise: multilinear blend (fade weights) of the corner dot products.
    template <int D> double classic(const Point<D>& P) const {
        // For P = -0.25 the base is -1, f is 0.75 and w is fade(0.75); f always lies in [0, 1).
        std::array<int, D> base{};
        Point<D> f{};
        Point<D> w{};
        for (int k = 0; k < D; ++k) {
            base[k] = int(std::floor(P[k]));
            f[k] = P[k] - base[k];
            w[k] = fade(f[k]);
        }
        double sum = 0;
        // Bit k of corner selects base or base + 1 along axis k; in 2D, corner 2 is (base0, base1
        // + 1). The 2^D weights are products of w and 1 - w, so they sum to 1.
        for (int corner = 0; corner < (1 << D); ++corner) {
            std::array<int, D> X{};
            Point<D> d{};
            double weight = 1;
            for (int k = 0; k < D; ++k) {
                const int bit = (corner >> k) & 1;
                X[k] = base[k] + bit;
                d[k] = f[k] - bit;
                weight *= bit ? w[k] : 1 - w[k];
            }
            sum += weight * dot<D>(gradient<D>(X), d);
        }
        return sum;
    }

    // Simplex noise: the D + 1 corners of the simplex found by sorting the
    // offset components, each with the falloff (r2 - |d|^2)^4.
    template <int D> double simplex(const Point<D>& P) const {
        // Skew and unskew factors; for D = 2, F is about 0.366 and G about 0.211.
        const double F = (std::sqrt(D + 1.0) - 1.0) / D;
        const double G = (1.0 - 1.0 / std::sqrt(D + 1.0)) / D;
        // r2 and scale are set here only for D of 2, 3 or 4; any other D takes the D == 3 branch
        // for r2 and 27 for scale.
        const double r2 = D == 2 ? 0.5 : 0.6;
        const double scale = D == 2 ? 70.0 : D == 3 ? 32.0 : 27.0;
        const double s = std::accumulate(P.begin(), P.end(), 0.0) * F;
        std::array<int, D> base{};
        for (int k = 0; k < D; ++k)
            base[k] = int(std::floor(P[k] + s));
        // Unskews the base corner back to input space, so d0 is P's offset from that corner.
        const double t = std::accumulate(base.begin(), base.end(), 0.0) * G;
        Point<D> d0{};
        for (int k = 0; k < D; ++k)
            d0[k] = P[k] - (base[k] - t);
        std::array<int, D> order{};
        std::iota(order.begin(), order.end(), 0);
        // Corner c steps by 1 along the c largest components of d0. For d0 = (0.3, 0.1) the
        // offsets are (0, 0), (1, 0) and (1, 1).
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return d0[a] > d0[b]; });
        std::array<int, D> offset{};
        double total = 0;
        for (int c = 0; c <= D; ++c) {
            if (c > 0)
                offset[order[c - 1]] = 1;
            std::array<int, D> X{};
            Point<D> d{};
            for (int k = 0; k < D; ++k) {
                X[k] = base[k] + offset[k];
                // Each unit of skewed offset moves the unskewed offset by G, so corner c gains c *
                // G on every axis.
                d[k] = d0[k] - offset[k] + c * G;
            }
            const double r = r2 - dot<D>(d, d);
            // Corners outside the falloff radius add nothing, which keeps the sum continuous where
            // a corner drops out.
            if (r > 0)
                total += r * r * r * r * dot<D>(gradient<D>(X), d);
        }
        return scale * total;
    }

  private:
    static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    // Reads a channel as a normalised byte, times 4 minus 1: byte 0 gives -1, 64 about 0.004 and
    // 128 about 1.008, so the components are close to the exact -1, 0 and 1 but not equal to them.
    static double decode(std::uint8_t c) { return 4.0 * (c / 255.0) - 1.0; }
    template <int D> static double dot(const Point<D>& a, const Point<D>& b) {
        return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
    }

    static const std::uint8_t* texel(const std::vector<std::uint8_t>& texels, int row, int column) {
        // Masking with 255 wraps the lattice with period 256: -1 reads row 255 and 256 reads row
        // 0.
        return &texels[(std::size_t(row & 255) * 256 + std::size_t(column & 255)) * 4];
    }

    // 2D: the colour of (row y, column x); 3D: row z, column = the index at
    // (row y, column x); 4D: the gradient texture at row = the index at
    // (w, z), column = the index at (y, x).
    template <int D> Point<D> gradient(const std::array<int, D>& X) const {
        // Component k is read from channel k, so 2D reads only red and green and 3D leaves alpha
        // unused.
        Point<D> g{};
        const std::uint8_t* t = nullptr;
        if constexpr (D == 2) {
            t = texel(perm_, X[1], X[0]);
        } else if constexpr (D == 3) {
            t = texel(perm_, X[2], texel(perm_, X[1], X[0])[3]);
        } else {
            t = texel(grad_, texel(perm_, X[3], X[2])[3], texel(perm_, X[1], X[0])[3]);
        }
        for (int k = 0; k < D; ++k)
            g[k] = decode(t[k]);
        return g;
    }

    std::vector<std::uint8_t> perm_;
    std::vector<std::uint8_t> grad_;
};

struct NoiseFunction {
    // dimension selects the reference and decides whether the gradient texture is bound.
    const char* call; // GLSL expression of the point P (a vec4)
    int dimension;
    bool simplex;
};

const NoiseFunction Functions[] = {
    {"noise(P.xy)", 2, false}, {"noise(P.xyz)", 3, false}, {"noise(P)", 4, false},
    {"snoise(P.xy)", 2, true}, {"snoise(P.xyz)", 3, true}, {"snoise(P)", 4, true},
};

// The points of one line, P_i = origin + i step, as the shader forms them.
struct Line {
    std::array<float, 4> origin;
    std::array<float, 4> step;
    // Computed in float, as the shader's vec4 does. The shader's pixel i has its centre at x = i +
    // 0.5, so it uses origin + i * step as well.
    std::array<float, 4> at(int i) const {
        std::array<float, 4> p{};
        for (int k = 0; k < 4; ++k)
            p[k] = origin[k] + float(i) * step[k];
        return p;
    }
};

// The float point is widened to double; any dimension other than 2 or 3 goes to the 4D reference.
double reference(const NoiseReference& ref, const NoiseFunction& f, const std::array<float, 4>& p) {
    switch (f.dimension) {
    case 2: {
        const Point<2> q = {p[0], p[1]};
        return f.simplex ? ref.simplex<2>(q) : ref.classic<2>(q);
    }
    case 3: {
        const Point<3> q = {p[0], p[1], p[2]};
        return f.simplex ? ref.simplex<3>(q) : ref.classic<3>(q);
    }
    default: {
        const Point<4> q = {p[0], p[1], p[2], p[3]};
        return f.simplex ? ref.simplex<4>(q) : ref.classic<4>(q);
    }
    }
}

// Evaluates one function along lines: a 256 x 1 float target, one pixel per point.
class NoiseValuesTest : public Tamb::testing::GLContextTest {
  protected:
    void SetUp() override {
        GLContextTest::SetUp();
        // If the base fixture could not set up a context, nothing more is done here.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(GLEW_ARB_texture_float && GLEW_ARB_color_buffer_float &&
                    GLEW_EXT_framebuffer_object);
        Tamb::create_noise_shader_library();
        glGenFramebuffersEXT(1, &framebuffer);
        glGenRenderbuffersEXT(1, &renderbuffer);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
        glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderbuffer);
        // One RGBA32F row of Samples pixels holds one value per sample point without byte
        // quantisation.
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA32F_ARB, Samples, 1);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT,
                                     GL_RENDERBUFFER_EXT, renderbuffer);
        ASSERT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
                  GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
        // Turning both clamps off keeps negative noise values from being clamped to [0, 1] on
        // write and on read-back.
        glClampColorARB(GL_CLAMP_FRAGMENT_COLOR_ARB, GL_FALSE);
        glClampColorARB(GL_CLAMP_READ_COLOR_ARB, GL_FALSE);
    }
    // Undoes everything SetUp, build and evaluate leave behind, so each test starts fresh. The
    // unit loop counts down so that unit 0 ends active, and the clamps go back to
    // GL_FIXED_ONLY_ARB.
    void TearDown() override {
        glUseProgramObjectARB(0);
        glClampColorARB(GL_CLAMP_FRAGMENT_COLOR_ARB, GL_FIXED_ONLY_ARB);
        glClampColorARB(GL_CLAMP_READ_COLOR_ARB, GL_FIXED_ONLY_ARB);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        glDeleteRenderbuffersEXT(1, &renderbuffer);
        glDeleteFramebuffersEXT(1, &framebuffer);
        for (int unit = 1; unit >= 0; --unit) {
            glActiveTextureARB(GL_TEXTURE0_ARB + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
            glDisable(GL_TEXTURE_2D);
        }
        Tamb::noiseLibraryFragment().deinit();
        Tamb::noiseLibraryVertex().deinit();
        Tamb::delete_noise_textures();
    }

    // The library linked with a probe writing the function's value at P.
    bool build(const NoiseFunction& f) {
        // The probe only declares the noise functions; the definitions come from the library
        // fragment shader at link time.
        const std::string text =
            "#version 120\n"
            "uniform vec4 u_origin;\nuniform vec4 u_step;\n"
            "float noise(vec2 P);\nfloat noise(vec3 P);\nfloat noise(vec4 P);\n"
            "float snoise(vec2 P);\nfloat snoise(vec3 P);\nfloat snoise(vec4 P);\n"
            "void main() {\n"
            "    vec4 P = u_origin + (gl_FragCoord.x - 0.5) * u_step;\n"
            "    gl_FragColor = vec4(" +
            std::string(f.call) + ");\n}\n";
        dimension = f.dimension;
        // The previous probe and program are released first, so build can be called once per
        // function on the same fixture.
        probe.deinit();
        probe.loadSource(0, text);
        program.deinit();
        program.init();
        program.attach(Tamb::noiseLibraryFragment());
        program.attach(probe);
        return program.link();
    }

    std::vector<float> evaluate(const Line& line) {
        // With identity matrices the quad from -1 to 1 covers the whole viewport, which gives
        // exactly one fragment per pixel.
        glViewport(0, 0, Samples, 1);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        program.enable();
        glUniform4fvARB(program.getUniformLocation("u_origin"), 1, line.origin.data());
        glUniform4fvARB(program.getUniformLocation("u_step"), 1, line.step.data());
        Tamb::bind_perm_texture(program);
        // Only the 4D functions read gradTexture; the others' programs have no such uniform.
        if (dimension == 4)
            Tamb::bind_grad_texture(program);
        glBegin(GL_QUADS);
        glVertex2f(-1, -1);
        glVertex2f(1, -1);
        glVertex2f(1, 1);
        glVertex2f(-1, 1);
        glEnd();
        // The program is released before the read; only the red channel is read back, although the
        // probe writes the value to all four.
        glUseProgramObjectARB(0);
        std::vector<float> values(Samples);
        glReadPixels(0, 0, Samples, 1, GL_RED, GL_FLOAT, values.data());
        return values;
    }

    int dimension = 0;
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    Tamb::ShaderObject probe;
    Tamb::ProgramObject program;
    NoiseReference ref;
};

std::vector<Line> randomLines(int count, float stepLength) {
    // A fixed seed gives the same lines on every run.
    Tamb::srand(4103);
    auto uniform = [] { return double(Tamb::rand()) / Tamb::RandMax; };
    std::vector<Line> lines;
    for (int n = 0; n < count; ++n) {
        Line line{};
        double length = 0;
        std::array<double, 4> direction{};
        for (int k = 0; k < 4; ++k) {
            // Origins are spread over about [-40, 40] in each component.
            line.origin[k] = float(80.0 * uniform() - 40.0);
            direction[k] = 2.0 * uniform() - 1.0;
            length += direction[k] * direction[k];
        }
        for (int k = 0; k < 4; ++k)
            line.step[k] = float(stepLength * direction[k] / std::sqrt(length));
        lines.push_back(line);
    }
    return lines;
}

TEST_F(NoiseValuesTest, MatchTheCpuReferenceAlongLines) {
    std::vector<Line> lines = randomLines(6, 0.037f);
    // Beyond one period of the lookup textures, on both sides.
    lines.push_back({{250.3f, -260.7f, 255.1f, 511.9f}, {0.031f, 0.017f, -0.023f, 0.011f}});
    for (const NoiseFunction& f : Functions) {
        SCOPED_TRACE(f.call);
        ASSERT_TRUE(build(f));
        double largest = 0;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            SCOPED_TRACE("line " + std::to_string(n));
            const std::vector<float> values = evaluate(lines[n]);
            int mismatches = 0;
            for (int i = 0; i < Samples; ++i) {
                const double expected = reference(ref, f, lines[n].at(i));
                largest = std::max(largest, std::abs(expected));
                // Counts every mismatch but reports only the first three on each line.
                if (std::abs(values[i] - expected) > 1e-3 && ++mismatches <= 3)
                    ADD_FAILURE() << "sample " << i << ": shader " << values[i] << ", reference "
                                  << expected;
            }
            EXPECT_EQ(mismatches, 0);
        }
        // The bounds apply to the largest reference value over all lines, so a function that is
        // nearly flat everywhere also fails.
        EXPECT_GT(largest, 0.3) << "hardly any noise";
        EXPECT_LT(largest, 1.1);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(NoiseValuesTest, ClassicNoiseIsZeroOnLatticePoints) {
    // An integer origin with an integer step puts every sample on a lattice point, where f = 0.
    // fade(0) is 0, so the base corner has weight 1 with d = 0, and the sum is 0.
    const Line lattice = {{-3, 5, 7, -2}, {1, 2, 3, -1}};
    for (const NoiseFunction& f : Functions) {
        if (f.simplex)
            continue;
        SCOPED_TRACE(f.call);
        ASSERT_TRUE(build(f));
        const std::vector<float> values = evaluate(lattice);
        for (int i = 0; i < Samples; ++i)
            ASSERT_NEAR(values[i], 0.0f, 1e-5f) << "sample " << i;
    }
}

// A finely sampled line crosses many cell and simplex boundaries; a wrong
// corner offset shows as a jump there.
TEST_F(NoiseValuesTest, AreContinuous) {
    // At steps of 0.004, a jump bound of 0.04 allows slopes up to about 10 per unit.
    const std::vector<Line> lines = randomLines(8, 0.004f);
    for (const NoiseFunction& f : Functions) {
        SCOPED_TRACE(f.call);
        ASSERT_TRUE(build(f));
        for (std::size_t n = 0; n < lines.size(); ++n) {
            SCOPED_TRACE("line " + std::to_string(n));
            const std::vector<float> values = evaluate(lines[n]);
            float jump = 0;
            for (int i = 1; i < Samples; ++i)
                jump = std::max(jump, std::abs(values[i] - values[i - 1]));
            EXPECT_LT(jump, 0.04f);
        }
    }
}

} // namespace
