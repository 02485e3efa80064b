#include "app/drawing/mesh_programs.h"

#include <GL/glew.h>

#include <iostream>
#include <string>

namespace {

// Fixed-function lighting of one colour at an eye-space normal, written out
// for the lights on (a software rasteriser runs every branch of a loop over
// all eight): scene colour, then per light its ambient, diffuse and specular
// terms; clamped like the pipeline's vertex colours.
std::string shade_source(const MeshPrograms::Lighting& lighting) {
    std::string s = "vec4 shade(vec3 n, vec4 color) {\n";
    if (!lighting.lit)
        return s + "    return color;\n}\n";
    s += lighting.colorMaterial ? "    vec4 diffuse = color;\n" : "    vec4 diffuse = gl_FrontMaterial.diffuse;\n";
    s += "    vec3 sum = gl_FrontLightModelProduct.sceneColor.rgb;\n    float nl;\n";
    for (int i = 0; i < 8; ++i) {
        if ((lighting.lights & (1 << i)) == 0)
            continue;
        const std::string light = "gl_LightSource[" + std::to_string(i) + "]";
        const std::string product = "gl_FrontLightProduct[" + std::to_string(i) + "]";
        s += "    nl = max(dot(n, normalize(" + light + ".position.xyz)), 0.0);\n";
        s += "    sum += " + product + ".ambient.rgb + nl * diffuse.rgb * " + light + ".diffuse.rgb;\n";
        s += "    if (nl > 0.0)\n        sum += (gl_FrontMaterial.shininess == 0.0 ? 1.0 : pow(max(dot(n, normalize(" +
             light + ".halfVector.xyz)), 0.0), gl_FrontMaterial.shininess)) * " + product + ".specular.rgb;\n";
    }
    return s + "    return vec4(clamp(sum, 0.0, 1.0), clamp(diffuse.a, 0.0, 1.0));\n}\n";
}

// The surface: per-vertex lighting as the pipeline does it (ftransform keeps
// the depths of fixed-function drawing); TWO_SIDED lights the back colour,
// given as the secondary colour, with the negated normal.
const char* const SurfaceVertexSource = R"(
out vec4 frontColor;
out vec4 backColor;

void main() {
    gl_Position = ftransform();
    vec3 n = gl_NormalMatrix * gl_Normal;
#if NORMALIZE
    n = normalize(n);
#endif
    frontColor = shade(n, gl_Color);
#if TWO_SIDED
    backColor = shade(-n, vec4(gl_SecondaryColor.rgb, gl_Color.a));
#else
    backColor = frontColor;
#endif
}
)";

// The edges: the pixel's distance to the lines of its triangle's three edges,
// from the face's corners (fetched by the primitive's number) projected to
// window coordinates
// (homogeneous, so a corner behind the eye still gives the line). Pixels
// nearer than halfWidth take the edge colour. With blendedEdges (smoothed
// lines blended over opaque faces) every line instead covers a pixel by
// halfWidth - distance, clamped to [0, 1], and blends the edge colour over
// what is under it. With CULLED_EDGES a back-facing face (one the caller
// culls) shows only its edges.
const char* const SurfaceFragmentSource = R"(
uniform samplerBuffer corners;
uniform int firstFace;
uniform vec4 viewport;
uniform float halfWidth;
uniform vec4 edgeColor;
uniform bool blendedEdges;
in vec4 frontColor;
in vec4 backColor;

vec3 windowPoint(int corner) {
    vec4 p = vec4(texelFetch(corners, 3 * (firstFace + gl_PrimitiveID) + corner).xyz, 1.0);
    vec4 c = gl_ModelViewProjectionMatrix * p;
    return vec3(0.5 * (c.x + c.w) * viewport.z + viewport.x * c.w,
                0.5 * (c.y + c.w) * viewport.w + viewport.y * c.w, c.w);
}

float distanceToLine(vec3 a, vec3 b, vec3 f) {
    vec3 line = cross(a, b);
    float size = length(line.xy);
    return size > 0.0 ? abs(dot(line, f)) / size : 1e30;
}

void main() {
    vec3 a = windowPoint(0);
    vec3 b = windowPoint(1);
    vec3 c = windowPoint(2);
    vec3 f = vec3(gl_FragCoord.xy, 1.0);
    vec3 d = vec3(distanceToLine(a, b, f), distanceToLine(b, c, f), distanceToLine(c, a, f));
    vec4 face = gl_FrontFacing ? frontColor : backColor;
    if (blendedEdges) {
        // What each line leaves of the colour under it: 1 - its coverage.
        vec3 left = clamp(d - vec3(halfWidth - 1.0), 0.0, 1.0);
        float kept = left.x * left.y * left.z;
#if CULLED_EDGES
        if (!gl_FrontFacing) {
            if (kept >= 1.0)
                discard;
            gl_FragColor = vec4(edgeColor.rgb, 1.0 - kept);
            return;
        }
#endif
        gl_FragColor = vec4(mix(edgeColor.rgb, face.rgb, kept), face.a);
        return;
    }
    if (min(d.x, min(d.y, d.z)) < halfWidth)
        gl_FragColor = edgeColor;
    else
#if CULLED_EDGES
    if (!gl_FrontFacing)
        discard;
    else
#endif
        gl_FragColor = face;
}
)";

// A marker: one point per sphere, large enough to hold its picture; every
// pixel casts its eye ray at the sphere and is lit and depth-tested at the
// hit, as the tessellated sphere would be there.
const char* const MarkerVertexSource = R"(
uniform float radius;
uniform float pixelsPerUnit;
flat out vec4 color;
flat out vec3 centre;

void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    centre = eye.xyz / eye.w;
    gl_Position = gl_ProjectionMatrix * eye;
    float nearest = gl_Position.w - radius * abs(gl_ProjectionMatrix[2][3]);
    gl_PointSize = 2.5 * radius * pixelsPerUnit / max(nearest, 1e-6) + 3.0;
    color = gl_Color;
}
)";

// The depth is taken `recess` behind the hit, where the flat faces of a
// tessellated sphere lie on average, and carries the polygon offset its
// triangles got (offset: factor and units, zero when it is off): a sphere
// touching the offset surface stays behind it where its triangles did.
const char* const MarkerFragmentSource = R"(
uniform float radius;
uniform vec4 viewport;
uniform vec2 offset;
uniform float recess;
flat in vec4 color;
flat in vec3 centre;

void main() {
    vec2 ndc = (gl_FragCoord.xy - viewport.xy) / viewport.zw * 2.0 - 1.0;
    vec4 near = gl_ProjectionMatrixInverse * vec4(ndc, -1.0, 1.0);
    vec4 far = gl_ProjectionMatrixInverse * vec4(ndc, 1.0, 1.0);
    vec3 origin = near.xyz / near.w;
    vec3 dir = normalize(far.xyz / far.w - origin);
    vec3 toCentre = centre - origin;
    float along = dot(toCentre, dir);
    vec3 across = toCentre - along * dir;
    float inside = radius * radius - dot(across, across);
    vec3 hit = origin + (along - sqrt(max(inside, 0.0))) * dir;
    vec4 clip = gl_ProjectionMatrix * vec4(hit + recess * dir, 1.0);
    float depth = 0.5 * ((clip.z / clip.w) * gl_DepthRange.diff + gl_DepthRange.near + gl_DepthRange.far);
    float slope = max(abs(dFdx(depth)), abs(dFdy(depth)));
    if (inside < 0.0)
        discard;
    gl_FragColor = shade((hit - centre) / radius, color);
    gl_FragDepth = clamp(depth + offset.x * slope + offset.y / 16777216.0, 0.0, 1.0);
}
)";

GLuint compile(GLenum kind, const std::string& source, std::string& log) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char buffer[2048] = {};
        glGetShaderInfoLog(shader, sizeof buffer, nullptr, buffer);
        log += buffer;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint link(const std::string& head, const std::string& vertexBody, const std::string& fragmentBody,
            std::string& log) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, head + vertexBody, log);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, head + fragmentBody, log);
    if (vertex == 0 || fragment == 0) {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // The program keeps working without its shaders.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char buffer[2048] = {};
        glGetProgramInfoLog(program, sizeof buffer, nullptr, buffer);
        log += buffer;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

int key_of(const MeshPrograms::Lighting& lighting, bool twoSided, bool culledEdges) {
    return lighting.lights | (lighting.lit ? 1 << 8 : 0) | (lighting.colorMaterial ? 1 << 9 : 0) |
           (lighting.normalize ? 1 << 10 : 0) | (twoSided ? 1 << 11 : 0) | (culledEdges ? 1 << 12 : 0);
}

// The version line, the variant's switches and its lighting.
std::string head_of(const MeshPrograms::Lighting& lighting, bool twoSided, bool culledEdges) {
    const auto flag = [](const char* name, bool on) { return std::string("#define ") + name + (on ? " 1\n" : " 0\n"); };
    return "#version 150 compatibility\n" + flag("NORMALIZE", lighting.normalize) + flag("TWO_SIDED", twoSided) +
           flag("CULLED_EDGES", culledEdges) + shade_source(lighting);
}

void report_failure(const std::string& log) {
    std::cerr << "Mesh display: shaders refused, edges and markers drawn as lines and triangles\n"
              << log << std::endl;
}

} // namespace

bool MeshPrograms::fixed_lighting(Lighting& lighting) {
    lighting = Lighting{};
    if (glIsEnabled(GL_FOG) || glIsEnabled(GL_TEXTURE_2D) || glIsEnabled(GL_RESCALE_NORMAL))
        return false;
    lighting.normalize = glIsEnabled(GL_NORMALIZE) == GL_TRUE;
    lighting.lit = glIsEnabled(GL_LIGHTING) == GL_TRUE;
    if (!lighting.lit)
        return true;
    GLint twoSide = 0, localViewer = 0, colorControl = 0;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSide);
    glGetIntegerv(GL_LIGHT_MODEL_LOCAL_VIEWER, &localViewer);
    glGetIntegerv(GL_LIGHT_MODEL_COLOR_CONTROL, &colorControl);
    if (twoSide || localViewer || colorControl != GL_SINGLE_COLOR)
        return false;
    lighting.colorMaterial = glIsEnabled(GL_COLOR_MATERIAL) == GL_TRUE;
    if (lighting.colorMaterial) {
        GLint face = 0, parameter = 0;
        glGetIntegerv(GL_COLOR_MATERIAL_FACE, &face);
        glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &parameter);
        if ((face != GL_FRONT && face != GL_FRONT_AND_BACK) || parameter != GL_DIFFUSE)
            return false;
    }
    GLint count = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &count);
    for (int i = 0; i < count && i < 8; ++i) {
        const auto light = static_cast<GLenum>(GL_LIGHT0 + i);
        if (!glIsEnabled(light))
            continue;
        GLfloat position[4] = {};
        GLfloat cutoff = 180.0f;
        glGetLightfv(light, GL_POSITION, position);
        glGetLightfv(light, GL_SPOT_CUTOFF, &cutoff);
        if (position[3] != 0.0f || cutoff != 180.0f)
            return false;
        lighting.lights |= 1 << i;
    }
    return true;
}

bool MeshPrograms::usable() {
    if (failed_)
        return false;
    // GLSL 1.50 with the compatibility built-ins, buffer textures and the
    // primitive number in the fragment shader.
    if (!GLEW_VERSION_3_2 || glCreateProgram == nullptr) {
        std::cerr << "Mesh display: no OpenGL 3.2, edges and markers drawn as lines and triangles" << std::endl;
        failed_ = true;
    }
    return !failed_;
}

const MeshPrograms::Surface* MeshPrograms::surface(const Lighting& lighting, bool twoSided, bool culledEdges) {
    if (!usable())
        return nullptr;
    const int key = key_of(lighting, twoSided, culledEdges);
    if (const auto found = surfaces_.find(key); found != surfaces_.end())
        return &found->second;
    std::string log;
    const GLuint program = link(head_of(lighting, twoSided, culledEdges), SurfaceVertexSource, SurfaceFragmentSource, log);
    if (program == 0) {
        report_failure(log);
        failed_ = true;
        return nullptr;
    }
    const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    Surface& made = surfaces_[key];
    made.program = program;
    made.corners = at("corners");
    made.firstFace = at("firstFace");
    made.viewport = at("viewport");
    made.halfWidth = at("halfWidth");
    made.edgeColor = at("edgeColor");
    made.blendedEdges = at("blendedEdges");
    return &made;
}

const MeshPrograms::Markers* MeshPrograms::markers(const Lighting& lighting) {
    if (!usable())
        return nullptr;
    const int key = key_of(lighting, false, false);
    if (const auto found = markers_.find(key); found != markers_.end())
        return &found->second;
    std::string log;
    const GLuint program = link(head_of(lighting, false, false), MarkerVertexSource, MarkerFragmentSource, log);
    if (program == 0) {
        report_failure(log);
        failed_ = true;
        return nullptr;
    }
    const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    Markers& made = markers_[key];
    made.program = program;
    made.radius = at("radius");
    made.pixelsPerUnit = at("pixelsPerUnit");
    made.viewport = at("viewport");
    made.offset = at("offset");
    made.recess = at("recess");
    return &made;
}

void MeshPrograms::release() {
    for (const auto& [key, made] : surfaces_)
        glDeleteProgram(made.program);
    for (const auto& [key, made] : markers_)
        glDeleteProgram(made.program);
    forget();
}

void MeshPrograms::forget() {
    surfaces_.clear();
    markers_.clear();
    failed_ = false;
}
