/*
 * Holds the GLSL noise library as one raw string, hands it out as a lazily built static string,
 * and compiles that same text into two process-wide shader objects, one per stage.
 * create_noise_shader_library is the single entry that fills both objects and then builds the
 * permutation and gradient textures the text samples, so it needs a current context and must run
 * before any shader is linked against noiseLibraryFragment. Every lookup in the text turns an
 * integer lattice coordinate into a texel centre by scaling with ONE and adding ONEHALF, and
 * chains lookups by feeding one texel's alpha back in through permCoord.
 */
#include "util/noise_library.h"

#include "util/noise_textures.h"

namespace Tamb {

namespace {

// Lattice point (X, Y) of the permutation texture is the texel centre
// (X + 0.5) / 256, (Y + 0.5) / 256, and the repeat wrap takes X and Y modulo 256.
// Its alpha is v / 255 for the permuted index v; permCoord turns that into the
// centre of texel v, so the next lookup never lands on a texel edge (and v = 255
// does not wrap to 0).
constexpr const char* LibraryText = R"glsl(#version 120
// Texture-based classic and simplex noise.
// permTexture: RGB = a 3D gradient, A = the permuted index.
// gradTexture: RGBA = a 4D gradient.
// Gradient components are stored as (g + 1) * 64 and decoded as 4c - 1.

uniform sampler2D permTexture;
uniform sampler2D gradTexture;

const float ONE = 0.00390625;      // 1 / 256: one texel
const float ONEHALF = 0.001953125; // 1 / 512: half a texel

// Skew and unskew factors of the simplex grids.
const float F2 = 0.366025403784439; // (sqrt(3) - 1) / 2
const float G2 = 0.211324865405187; // (3 - sqrt(3)) / 6
const float F3 = 0.333333333333333; // 1 / 3
const float G3 = 0.166666666666667; // 1 / 6
const float F4 = 0.309016994374947; // (sqrt(5) - 1) / 4
const float G4 = 0.138196601125011; // (5 - sqrt(5)) / 20

// The quintic fade 6t^5 - 15t^4 + 10t^3.
float fade(float t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
vec2 fade(vec2 t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
vec3 fade(vec3 t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
vec4 fade(vec4 t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// The coordinate of the texel centre of the permuted index stored at P.
float permCoord(vec2 P) { return texture2D(permTexture, P).a * (255.0 / 256.0) + ONEHALF; }

vec2 permGradient2(vec2 P) { return texture2D(permTexture, P).rg * 4.0 - 1.0; }
vec3 permGradient3(vec2 P) { return texture2D(permTexture, P).rgb * 4.0 - 1.0; }
vec4 gradGradient4(vec2 P) { return texture2D(gradTexture, P) * 4.0 - 1.0; }

// Gradients of lattice points given as texel coordinates.
vec3 latticeGradient(vec3 C) { return permGradient3(vec2(permCoord(C.xy), C.z)); }
vec4 latticeGradient(vec4 C) { return gradGradient4(vec2(permCoord(C.xy), permCoord(C.zw))); }

// Ranks the components of P to find the corners of the simplex holding it:
// offset1 marks the largest component, offset2 the two largest.
void simplex(vec3 P, out vec3 offset1, out vec3 offset2)
{
    vec3 rank;
    vec2 isX = step(P.yz, P.xx);
    rank.x = isX.x + isX.y;
    rank.yz = 1.0 - isX;
    float isY = step(P.z, P.y);
    rank.y += isY;
    rank.z += 1.0 - isY;
    offset1 = step(2.0, rank);
    offset2 = step(1.0, rank);
}

// The same in 4D: offset1 marks the largest component, offset2 the two
// largest, offset3 the three largest.
void simplex(vec4 P, out vec4 offset1, out vec4 offset2, out vec4 offset3)
{
    vec4 rank;
    vec3 isX = step(P.yzw, P.xxx);
    rank.x = isX.x + isX.y + isX.z;
    rank.yzw = 1.0 - isX;
    vec2 isY = step(P.zw, P.yy);
    rank.y += isY.x + isY.y;
    rank.zw += 1.0 - isY;
    float isZ = step(P.w, P.z);
    rank.z += isZ;
    rank.w += 1.0 - isZ;
    offset1 = step(3.0, rank);
    offset2 = step(2.0, rank);
    offset3 = step(1.0, rank);
}

// Classic noise: the gradients of the cell's corners, dotted with the offsets
// from the corners and blended with the fade curve. Zero on lattice points.
float noise(vec2 P)
{
    vec2 Pi = ONE * floor(P) + ONEHALF;
    vec2 Pf = fract(P);
    float n00 = dot(permGradient2(Pi), Pf);
    float n10 = dot(permGradient2(Pi + vec2(ONE, 0.0)), Pf - vec2(1.0, 0.0));
    float n01 = dot(permGradient2(Pi + vec2(0.0, ONE)), Pf - vec2(0.0, 1.0));
    float n11 = dot(permGradient2(Pi + vec2(ONE, ONE)), Pf - vec2(1.0, 1.0));
    vec2 f = fade(Pf);
    vec2 nx = mix(vec2(n00, n01), vec2(n10, n11), f.x);
    return mix(nx.x, nx.y, f.y);
}

float noise(vec3 P)
{
    vec3 Pi = ONE * floor(P) + ONEHALF;
    vec3 Pf = fract(P);
    float p00 = permCoord(Pi.xy);
    float p10 = permCoord(Pi.xy + vec2(ONE, 0.0));
    float p01 = permCoord(Pi.xy + vec2(0.0, ONE));
    float p11 = permCoord(Pi.xy + vec2(ONE, ONE));
    float z0 = Pi.z;
    float z1 = Pi.z + ONE;
    float n000 = dot(permGradient3(vec2(p00, z0)), Pf);
    float n001 = dot(permGradient3(vec2(p00, z1)), Pf - vec3(0.0, 0.0, 1.0));
    float n100 = dot(permGradient3(vec2(p10, z0)), Pf - vec3(1.0, 0.0, 0.0));
    float n101 = dot(permGradient3(vec2(p10, z1)), Pf - vec3(1.0, 0.0, 1.0));
    float n010 = dot(permGradient3(vec2(p01, z0)), Pf - vec3(0.0, 1.0, 0.0));
    float n011 = dot(permGradient3(vec2(p01, z1)), Pf - vec3(0.0, 1.0, 1.0));
    float n110 = dot(permGradient3(vec2(p11, z0)), Pf - vec3(1.0, 1.0, 0.0));
    float n111 = dot(permGradient3(vec2(p11, z1)), Pf - vec3(1.0, 1.0, 1.0));
    vec3 f = fade(Pf);
    vec4 nx = mix(vec4(n000, n001, n010, n011), vec4(n100, n101, n110, n111), f.x);
    vec2 nxy = mix(nx.xy, nx.zw, f.y);
    return mix(nxy.x, nxy.y, f.z);
}

// The four zw corners (z, w) = (0, 0), (1, 0), (0, 1), (1, 1) of one xy corner;
// pzw holds their permuted indices, d the offset from the corner (z, w) = (0, 0).
vec4 zwCorners(float pxy, vec4 pzw, vec4 d)
{
    return vec4(dot(gradGradient4(vec2(pxy, pzw.x)), d),
                dot(gradGradient4(vec2(pxy, pzw.y)), d - vec4(0.0, 0.0, 1.0, 0.0)),
                dot(gradGradient4(vec2(pxy, pzw.z)), d - vec4(0.0, 0.0, 0.0, 1.0)),
                dot(gradGradient4(vec2(pxy, pzw.w)), d - vec4(0.0, 0.0, 1.0, 1.0)));
}

float noise(vec4 P)
{
    vec4 Pi = ONE * floor(P) + ONEHALF;
    vec4 Pf = fract(P);
    vec4 pzw = vec4(permCoord(Pi.zw), permCoord(Pi.zw + vec2(ONE, 0.0)),
                    permCoord(Pi.zw + vec2(0.0, ONE)), permCoord(Pi.zw + vec2(ONE, ONE)));
    vec4 n00 = zwCorners(permCoord(Pi.xy), pzw, Pf);
    vec4 n10 = zwCorners(permCoord(Pi.xy + vec2(ONE, 0.0)), pzw, Pf - vec4(1.0, 0.0, 0.0, 0.0));
    vec4 n01 = zwCorners(permCoord(Pi.xy + vec2(0.0, ONE)), pzw, Pf - vec4(0.0, 1.0, 0.0, 0.0));
    vec4 n11 = zwCorners(permCoord(Pi.xy + vec2(ONE, ONE)), pzw, Pf - vec4(1.0, 1.0, 0.0, 0.0));
    vec4 f = fade(Pf);
    vec4 nxy = mix(mix(n00, n10, f.x), mix(n01, n11, f.x), f.y);
    vec2 nz = mix(nxy.xz, nxy.yw, f.z);
    return mix(nz.x, nz.y, f.w);
}

// One simplex corner: gradient g at offset d, radial falloff (r2 - |d|^2)^4.
float cornerContribution(float r2, vec2 g, vec2 d)
{
    float t = max(r2 - dot(d, d), 0.0);
    t *= t;
    return t * t * dot(g, d);
}
float cornerContribution(float r2, vec3 g, vec3 d)
{
    float t = max(r2 - dot(d, d), 0.0);
    t *= t;
    return t * t * dot(g, d);
}
float cornerContribution(float r2, vec4 g, vec4 d)
{
    float t = max(r2 - dot(d, d), 0.0);
    t *= t;
    return t * t * dot(g, d);
}

// Simplex noise: skew P onto the lattice, find the simplex holding it, and
// sum the falloff-weighted corner gradients, scaled to about [-1, 1].
float snoise(vec2 P)
{
    float s = (P.x + P.y) * F2;
    vec2 Pi = floor(P + s);
    float t = (Pi.x + Pi.y) * G2;
    vec2 Pf0 = P - (Pi - t);
    vec2 o1 = Pf0.x > Pf0.y ? vec2(1.0, 0.0) : vec2(0.0, 1.0);
    Pi = Pi * ONE + ONEHALF;
    float n0 = cornerContribution(0.5, permGradient2(Pi), Pf0);
    float n1 = cornerContribution(0.5, permGradient2(Pi + o1 * ONE), Pf0 - o1 + G2);
    float n2 = cornerContribution(0.5, permGradient2(Pi + vec2(ONE, ONE)), Pf0 - 1.0 + 2.0 * G2);
    return 70.0 * (n0 + n1 + n2);
}

float snoise(vec3 P)
{
    float s = (P.x + P.y + P.z) * F3;
    vec3 Pi = floor(P + s);
    float t = (Pi.x + Pi.y + Pi.z) * G3;
    vec3 Pf0 = P - (Pi - t);
    vec3 o1;
    vec3 o2;
    simplex(Pf0, o1, o2);
    Pi = Pi * ONE + ONEHALF;
    float n0 = cornerContribution(0.6, latticeGradient(Pi), Pf0);
    float n1 = cornerContribution(0.6, latticeGradient(Pi + o1 * ONE), Pf0 - o1 + G3);
    float n2 = cornerContribution(0.6, latticeGradient(Pi + o2 * ONE), Pf0 - o2 + 2.0 * G3);
    float n3 = cornerContribution(0.6, latticeGradient(Pi + vec3(ONE)), Pf0 - 1.0 + 3.0 * G3);
    return 32.0 * (n0 + n1 + n2 + n3);
}

float snoise(vec4 P)
{
    float s = (P.x + P.y + P.z + P.w) * F4;
    vec4 Pi = floor(P + s);
    float t = (Pi.x + Pi.y + Pi.z + Pi.w) * G4;
    vec4 Pf0 = P - (Pi - t);
    vec4 o1;
    vec4 o2;
    vec4 o3;
    simplex(Pf0, o1, o2, o3);
    Pi = Pi * ONE + ONEHALF;
    float n0 = cornerContribution(0.6, latticeGradient(Pi), Pf0);
    float n1 = cornerContribution(0.6, latticeGradient(Pi + o1 * ONE), Pf0 - o1 + G4);
    float n2 = cornerContribution(0.6, latticeGradient(Pi + o2 * ONE), Pf0 - o2 + 2.0 * G4);
    float n3 = cornerContribution(0.6, latticeGradient(Pi + o3 * ONE), Pf0 - o3 + 3.0 * G4);
    float n4 = cornerContribution(0.6, latticeGradient(Pi + vec4(ONE)), Pf0 - 1.0 + 4.0 * G4);
    return 27.0 * (n0 + n1 + n2 + n3 + n4);
}
)glsl";

} // namespace

// Built from LibraryText on the first call and returned by reference afterwards, so both shader
// objects compile identical text. In the text's classic noise, 2D reads the gradient straight from
// the permutation texel at each cell corner; 3D first turns each xy corner into a permuted
// coordinate, then reads RGB at (that coordinate, z); 4D permutes xy and zw separately and reads
// the gradient texture at the pair. In every case the corner values are blended with the quintic
// fade along one axis after another.
const std::string& noise_library_source() {
    // In the text's simplex noise the input is skewed by F so that floor finds the base corner of
    // a simplex, and the base is unskewed by G to get the offset Pf0. Each further corner
    // subtracts its rank offset and adds one more G, so the far corner subtracts 1 per axis and
    // adds the dimension times G. For example, in 2D with Pf0 = (0.7, 0.2), x is larger, o1 = (1,
    // 0), and the middle corner's offset is (0.7 - 1 + G2, 0.2 + G2). Contributions vanish beyond
    // squared radius 0.5 in 2D and 0.6 in 3D and 4D.
    static const std::string text = LibraryText;
    return text;
}

// Function-local static created on the first call, so every caller gets the same object whatever
// the order of static initialisation, and it lives until program exit.
ShaderObject& noiseLibraryFragment() {
    static ShaderObject shader;
    return shader;
}

// The same pattern as the fragment object: one shared instance made on the first call.
ShaderObject& noiseLibraryVertex() {
    static ShaderObject shader;
    return shader;
}

// Both stages compile from the same string, so the text has to compile as a vertex shader as well
// as a fragment shader. Each call also runs both init calls, which make fresh texture names and
// replace the stored ones.
void create_noise_shader_library() {
    noiseLibraryFragment().loadSource(0, noise_library_source());
    noiseLibraryVertex().loadSource(1, noise_library_source());
    // Each init call stores its new name in the globals of noise_textures.cpp, where
    // bind_perm_texture and bind_grad_texture read it.
    init_perm_texture();
    init_grad_texture();
}

} // namespace Tamb
