#pragma once
// The model that the seven modelling steps edit: the layers, the fold
// configuration, the two background images of the sketching steps, the wedge
// widths of the current variation and the PCA of the wedge profiles.
//
// One Modeler exists, a member of Core. Members are destroyed in reverse
// order and no destructor makes an OpenGL call, so it may outlive the
// context; the background textures are released by gl_deinit.

#include <vector>

#include "modeling/background_image.h"
#include "modeling/layer.h"
#include "util/pca.h"

class Modeler {
public:
    // Point spacing of sketch strokes: a finished stroke of length L becomes
    // trunc(L / STROKE_SEGMENT_LENGTH + 3) points. Tuned with F2/F3, not saved.
    static inline double STROKE_SEGMENT_LENGTH = 0.2;
    // A stroke ending closer than this to its start is closed; also the pick
    // distance of the sketch tools. Tuned with F4/F5, not saved.
    static inline double THRESHOLD_UI_DISTANCE = 0.05;

    // Releases the texture of bgVrt, then that of bgHrz, with the view's
    // context current (OpenGL shut-down).
    void gl_deinit();

    // Turns every layer's horizontal curves into its polar profiles (plain:
    // one (r, theta) profile; folded: one (r, t) profile per sector, all of one
    // count). A layer whose curves do not allow it (see polar_profile_problem
    // in polar_profiles.h) prints one line and is left without profiles.
    // Defined in polar_profiles.cpp.
    void build_polar_profiles();

    // Random variations (Step 7). Each synthesis empties meshes and appends,
    // layer by layer in list order, the layer's new surface(s): one for a plain
    // or FOLDED_REVOLUTION layer (the wedges joined), one per wedge for a
    // CLOSED_SECTION layer, each followed by the copies of the layer's grain
    // placed on it (Layer::distribute_grains, which also rewrites the layer's
    // grainInstances). Every surface has the layer surface's records on its
    // own points and normals; a layer whose new mesh does not fit its surface
    // prints one line and gives none. Draws come from Tamb::rand in this
    // order: plain, per layer the detail lists of the pyramid in index order,
    // then its grain placement; folded, n wedge-width draws, then one PCA
    // sample per wedge, then the grain placements in mesh order.
    // (variation_synthesis.cpp, folded_synthesis.cpp)
    void build_pyramids();
    void synthesize(std::vector<Mesh0>& meshes);
    // pca from the K sector profiles of every layer (d = 2 x the sum of the
    // point counts). Layers without K profiles of one count print one line and
    // leave pca empty, and folded synthesis then gives no meshes.
    void build_pca();
    // repeatAngles := n fold angles drawn with rand() mod K, scaled to add up
    // to 2 pi; empty without fold angles.
    void randomize_repeat_angles(int n);
    // n (r, t) wedge profiles per layer from one PCA sample (window 0.2 .. 0.8)
    // per wedge, then the seam blend of the radii for layers not CLOSED_SECTION.
    void sample_wedge_profiles(int n);
    // n < 1 prints one line and gives no meshes.
    void synthesize_folded(std::vector<Mesh0>& meshes, int n);

    // 0 plain model, every layer swept all round; 1 folded, in sectors.
    int foldMode = 0;
    // Background image of Step 1.
    BackgroundImage bgVrt;
    // Background image of Step 2.
    BackgroundImage bgHrz;
    // Sector widths in radians, in order of increasing angle from 0, adding up
    // to 2 pi; empty for a plain model, at least two for a folded one.
    std::vector<double> foldAngles;
    // Wedge widths in radians of the current Step 7 variation, adding up to 2 pi.
    std::vector<double> repeatAngles;
    // In the order of their creation.
    std::vector<Layer> layers;
    // Of the wedge profiles, built on entering Step 7 for a folded model.
    Tamb::Pca pca;
};
