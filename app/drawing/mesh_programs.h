#pragma once
// The GLSL programs with which the modes draw a surface and its edges in one
// pass, and the constraint markers as shaded spheres, instead of separate line
// and triangle batches: on a software rasteriser every primitive costs set-up
// work, and smoothed lines go through a slow per-primitive stage, so a frame
// of 10^5 triangles spent most of its time on the edges and on the markers'
// tessellated spheres.
//
// Both programs light like the fixed-function pipeline in the state they are
// made for (directional lights, colour material tracking the diffuse colour,
// no local viewer), per vertex for surfaces and per pixel for the spheres.
// One program is made per lighting state met, with the lights written out:
// a software rasteriser would run every branch of a general one.
//
// Made on first use in the current context; release() runs before that
// context goes, forget() after it went. No OpenGL header here.

#include <map>

class MeshPrograms {
  public:
    // The fixed pipeline's lighting that a program reproduces.
    struct Lighting {
        bool lit = false;
        // Bit i: GL_LIGHTi on.
        int lights = 0;
        bool colorMaterial = false;
        bool normalize = false;
    };
    // Uniform locations of the surface program.
    struct Surface {
        unsigned program = 0;
        int corners = -1, firstFace = -1;
        int viewport = -1, halfWidth = -1, edgeColor = -1, blendedEdges = -1;
    };
    struct Markers {
        unsigned program = 0;
        int radius = -1, pixelsPerUnit = -1, viewport = -1, offset = -1, recess = -1;
    };

    MeshPrograms() = default;
    MeshPrograms(const MeshPrograms&) = delete;
    MeshPrograms& operator=(const MeshPrograms&) = delete;
    ~MeshPrograms() = default;

    // The fixed pipeline's lighting as it stands; false when the programs
    // cannot reproduce it: a positional or spot light, a two-sided or
    // local-viewer light model, a separate specular colour, colour material
    // tracking anything but the front diffuse colour, fog, rescaled normals
    // or a 2D texture on.
    static bool fixed_lighting(Lighting& lighting);

    // The program for the lighting, made when first asked for; null when the
    // context cannot make it (the callers then draw as the fixed pipeline
    // does). The reason is printed once. twoSided: back faces show the back
    // colour, given as the secondary colour and lit with the negated normal;
    // culledEdges: back faces show only their edges (the faces the caller
    // culls, drawn for their edges).
    const Surface* surface(const Lighting& lighting, bool twoSided, bool culledEdges);
    const Markers* markers(const Lighting& lighting);

    void release();
    void forget();

  private:
    bool usable();

    bool failed_ = false;
    std::map<int, Surface> surfaces_;
    std::map<int, Markers> markers_;
};
