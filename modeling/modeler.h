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
