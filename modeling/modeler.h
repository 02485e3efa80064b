#pragma once
// The model that the seven modelling steps edit: the layers, the fold
// configuration, the two background images of the sketching steps, the wedge
// widths of the current variation and the PCA of the wedge profiles.
//
// One Modeler exists, a member of Core. Members are destroyed in reverse
// order and no destructor makes an OpenGL call, so it may outlive the
// context; the background textures are released by gl_deinit.

#include <iosfwd>
#include <vector>

#include "modeling/background_image.h"
#include "modeling/layer.h"
#include "modeling/step_files.h"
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

    // Step files (formats and checks in step_files.h). Writers write the
    // whole body from the model as it is; the caller opens the stream and
    // checks it afterwards. Readers return true when the file was read and
    // applied, false (model unchanged) when it is damaged or does not fit.
    // The Step 1 and Step 2 readers hand a non-empty image name to loadImage
    // and then set the file's corners.
    void save_CsVrt(std::ostream& out) const;
    bool load_CsVrt(std::istream& in, const BackgroundImageLoader& loadImage);
    void save_CsHrz(std::ostream& out) const;
    bool load_CsHrz(std::istream& in, const BackgroundImageLoader& loadImage);
    // Applying rebuilds every layer and grain surface from its level set.
    void save_DeleteFace(std::ostream& out) const;
    bool load_DeleteFace(std::istream& in);
    void save_Grain(std::ostream& out) const;
    bool load_Grain(std::istream& in);
    void save_Color(std::ostream& out) const;
    bool load_Color(std::istream& in);
    void save_Blur(std::ostream& out) const;
    bool load_Blur(std::istream& in);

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
