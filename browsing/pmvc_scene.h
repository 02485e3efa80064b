#pragma once
// The input of the interior colours on the graphics card: one display list
// with every triangle of the scene's surfaces twice, once per side with that
// side's colours, and the near and far planes of the cube views around a
// point. A plain record; only build makes OpenGL calls, with the view's
// context current.

class Scene;

struct PmvcScene {
    // The list name (a GLuint); 0 until the first build, then kept.
    unsigned int displayList = 0;
    // True until the first build; nothing reads it.
    bool dirty = true;
    double zNear = 0.0;
    double zFar = 0.0;

    // Compiles the list from every surface's whole mesh (hidden and hole
    // surfaces alike) and sets the planes: zFar is the diagonal of the scene's
    // box, zNear 0.01 x the shortest edge of non-zero length, never below
    // ZNearFloor x zFar (a near plane near 0 leaves every depth at 1: no
    // surface seen, no colour). A scene without an edge or without a finite
    // box keeps placeholder planes (ZNearFloor, 1); nothing is drawn then.
    void build(const Scene& scene);

    static constexpr double ZNearFloor = 1e-4;
};
