// The six step-file writers and readers over a Modeler. Each reader parses
// the whole file into a staging record, checking it as it goes, and applies
// the record only when everything passed and no byte is left over. The bytes
// are fetched as the fields are read (a count is checked against the file's
// size before what it counts is read), and staging takes memory as it is
// filled, about what the staged fields took in the file, never what a
// damaged count announces: records sized by a count are those whose count
// must equal the model's.
//
// Beyond the fit with the model, readers refuse values that the program
// never writes and that later steps cannot survive: vertical profiles under 3
// points; grain outline curves of 1 or 2 points, or a curve B without a curve
// A; horizontal curves under 3 points and grain horizontal curves of 1 or 2
// (an empty one is an undrawn curve); points, corners, template points,
// colours and blur values that are not finite; fold angles that are not
// finite, not positive or do not add up to 2 pi; a grain spacing that is not
// finite or not positive; infinite level-set values, whose clipping would
// interpolate NaN points. A NaN level-set value is accepted: the program can
// write one, and the clipping counts it as outside.

#include "modeling/step_files.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <istream>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "modeling/byte_reader.h"
#include "modeling/byte_writer.h"
#include "modeling/level_set_clipping.h"
#include "modeling/modeler.h"

using Tamb::Polyline2d;
using Tamb::Vec2d;
using Tamb::Vec3d;

namespace {

constexpr std::size_t PointBytes = 16;
// Smallest sizes of the repeated records, for the count checks: a layer of a
// .step1 file has a profile of 3 points at least, a horizontal curve too.
constexpr std::size_t Step1LayerBytes = 4 + 3 * PointBytes + 1 + 4 + 4 + 4;
constexpr std::size_t CurveBytes = 4 + 3 * PointBytes;
constexpr std::size_t ValueBytes = 8;
constexpr std::size_t Point3Bytes = 24;
constexpr std::size_t ColorRecordBytes = 50;
constexpr std::size_t BlurRecordBytes = 9;

// The layer count of a file that must match the model's.
bool read_layer_count(ByteReader& r, std::size_t layers) {
    std::int32_t n = 0;
    return r.read_i32(n) && n >= 0 && static_cast<std::size_t>(n) == layers;
}

struct StagedImage {
    std::string fileName;
    std::array<Vec2d, 4> corners{};
};

void save_image(ByteWriter& w, const BackgroundImage& image) {
    w.string(image.fileName);
    for (const Vec2d& c : image.corners)
        w.vec2(c);
}

bool read_image(ByteReader& r, StagedImage& image) {
    if (!r.read_string(image.fileName))
        return false;
    for (Vec2d& c : image.corners)
        if (!r.read_vec2(c))
            return false;
    return true;
}

// The corners of the file win over those the image load computes.
void apply_image(BackgroundImage& image, const StagedImage& staged, const BackgroundImageLoader& load) {
    image.fileName = staged.fileName;
    if (!image.fileName.empty() && load)
        load(image);
    image.corners = staged.corners;
}

// The curves of a file being read, in reading order, each taking the memory
// of its points as they are read: what a count announces costs nothing
// before the points behind it are there, and a staged curve costs about the
// bytes it took in the file.
class StagedCurves {
  public:
    // One more curve of n points, n read from an int32 count.
    bool append(ByteReader& r, std::size_t n) {
        std::vector<Vec2d> points;
        if (!r.append_points(n, points))
            return false;
        curves_.push_back(std::move(points));
        return true;
    }

    // A point count and the points; fewer than minPoints points are refused,
    // except an empty curve where emptyAllowed.
    bool read(ByteReader& r, std::size_t minPoints, bool emptyAllowed) {
        std::size_t n = 0;
        if (!r.read_count(n, PointBytes) || (n < minPoints && !(n == 0 && emptyAllowed)))
            return false;
        return append(r, n);
    }

    // The next curve in reading order.
    std::vector<Vec2d> take() { return std::move(curves_[taken_++]); }

  private:
    std::vector<std::vector<Vec2d>> curves_;
    std::size_t taken_ = 0;
};

// Values of one level set, its vertex count taken from the file. An
// infinite value would make the clipping interpolate NaN points.
bool read_values(ByteReader& r, const Mesh4& mesh, std::vector<double>& values) {
    std::size_t n = 0;
    if (!r.read_count(n, ValueBytes) || n != mesh.n_vertices() || !r.read_doubles(n, values))
        return false;
    for (double v : values)
        if (std::isinf(v))
            return false;
    return true;
}

void save_values(ByteWriter& w, const Mesh4& mesh) {
    w.count(mesh.n_vertices());
    for (const auto v : mesh.vertices())
        w.f64(mesh.data(v).value);
}

void apply_values(Mesh4& mesh, const std::vector<double>& values, Mesh0& surface) {
    for (const auto v : mesh.vertices())
        mesh.data(v).value = values[static_cast<std::size_t>(v.idx())];
    surface = Mesh0::from_level_set(mesh);
}

bool fold_angles_usable(const std::vector<double>& angles) {
    if (angles.empty())
        return true;
    double sum = 0.0;
    for (double a : angles) {
        if (!std::isfinite(a) || a <= 0.0)
            return false;
        sum += a;
    }
    return std::abs(sum - 2.0 * std::numbers::pi) <= 1e-6;
}

struct ColorRecord {
    Vec3d front, back;
    bool frontFixed = false, backFixed = false;
};

struct ColorBlock {
    bool isTwoSided = false, isHole = false;
    std::vector<ColorRecord> vertices;
};

void save_mesh_colors(ByteWriter& w, const Mesh0& mesh) {
    w.flag(mesh.isTwoSided);
    w.flag(mesh.isHole);
    w.count(mesh.n_vertices());
    for (const auto v : mesh.vertices()) {
        const auto& d = mesh.data(v);
        w.vec3(d.frontColor);
        w.vec3(d.backColor);
        w.flag(d.frontFixed);
        w.flag(d.backFixed);
    }
}

bool load_mesh_colors(ByteReader& r, const Mesh0& mesh, ColorBlock& block) {
    std::size_t n = 0;
    if (!r.read_flag(block.isTwoSided) || !r.read_flag(block.isHole) ||
        !r.read_count(n, ColorRecordBytes) || n != mesh.n_vertices())
        return false;
    block.vertices.resize(n);
    for (ColorRecord& c : block.vertices)
        if (!r.read_vec3(c.front) || !r.read_vec3(c.back) || !r.read_flag(c.frontFixed) ||
            !r.read_flag(c.backFixed))
            return false;
    return true;
}

void apply_mesh_colors(Mesh0& mesh, const ColorBlock& block) {
    mesh.set_two_sided(block.isTwoSided);
    mesh.set_hole(block.isHole);
    for (const auto v : mesh.vertices()) {
        const ColorRecord& c = block.vertices[static_cast<std::size_t>(v.idx())];
        auto& d = mesh.edit(v);
        d.frontColor = c.front;
        d.backColor = c.back;
        d.frontFixed = c.frontFixed;
        d.backFixed = c.backFixed;
    }
}

struct BlurRecord {
    double blur = 0.0;
    bool fixed = false;
};

struct BlurBlock {
    bool hasBlur = false;
    std::vector<BlurRecord> vertices;
};

void save_mesh_blur(ByteWriter& w, const Mesh0& mesh) {
    w.flag(mesh.hasBlur);
    if (!mesh.hasBlur)
        return;
    w.count(mesh.n_vertices());
    for (const auto v : mesh.vertices()) {
        w.f64(mesh.data(v).blur);
        w.flag(mesh.data(v).frontFixed);
    }
}

bool load_mesh_blur(ByteReader& r, const Mesh0& mesh, BlurBlock& block) {
    if (!r.read_flag(block.hasBlur))
        return false;
    if (!block.hasBlur)
        return true;
    std::size_t n = 0;
    if (!r.read_count(n, BlurRecordBytes) || n != mesh.n_vertices())
        return false;
    block.vertices.resize(n);
    for (BlurRecord& b : block.vertices)
        if (!r.read_finite(b.blur) || !r.read_flag(b.fixed))
            return false;
    return true;
}

void apply_mesh_blur(Mesh0& mesh, const BlurBlock& block) {
    mesh.hasBlur = block.hasBlur;
    if (!block.hasBlur)
        return;
    for (const auto v : mesh.vertices()) {
        const BlurRecord& b = block.vertices[static_cast<std::size_t>(v.idx())];
        auto& d = mesh.edit(v);
        d.blur = b.blur;
        d.frontFixed = b.fixed;
    }
}

// The file's grain flag, which must equal the layer's.
bool read_grain_flag(ByteReader& r, const Layer& layer) {
    bool flag = false;
    return r.read_flag(flag) && flag == layer.hasGrain;
}

// Per layer: the block of the layer itself, the grain flag, and when set the
// block of the grain. read(r, layer, ofGrain, block) reads one block; blocks[i]
// receives layer i's {own, grain} pair.
template <class Block, class Read>
bool read_layer_blocks(ByteReader& r, const std::vector<Layer>& layers, std::vector<std::array<Block, 2>>& blocks,
                       Read read) {
    blocks.resize(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const Layer& layer = layers[i];
        if (!read(r, layer, false, blocks[i][0]) || !read_grain_flag(r, layer))
            return false;
        if (layer.hasGrain && !read(r, layer, true, blocks[i][1]))
            return false;
    }
    return true;
}

// The writing side of read_layer_blocks: save(w, layer, ofGrain).
template <class Save> void save_layer_blocks(ByteWriter& w, const std::vector<Layer>& layers, Save save) {
    for (const Layer& layer : layers) {
        save(w, layer, false);
        w.flag(layer.hasGrain);
        if (layer.hasGrain)
            save(w, layer, true);
    }
}

template <class Block, class Apply>
void apply_layer_blocks(std::vector<Layer>& layers, const std::vector<std::array<Block, 2>>& blocks, Apply apply) {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        apply(layers[i], false, blocks[i][0]);
        if (layers[i].hasGrain)
            apply(layers[i], true, blocks[i][1]);
    }
}

} // namespace

// ---- .step1 ----------------------------------------------------------------

void save_CsVrt(const Modeler& model, std::ostream& out) {
    ByteWriter w(out);
    w.count(model.layers.size());
    for (const Layer& layer : model.layers) {
        w.points(layer.verticalProfile.points);
        w.flag(layer.verticalProfile.closed);
        w.i32(layer.type);
        w.count(layer.grain.curveA.points.size());
        w.count(layer.grain.curveB.points.size());
        for (const Vec2d& p : layer.grain.curveA.points)
            w.vec2(p);
        for (const Vec2d& p : layer.grain.curveB.points)
            w.vec2(p);
    }
    save_image(w, model.bgVrt);
}

bool load_CsVrt(Modeler& model, std::istream& in, const BackgroundImageLoader& loadImage) {
    StreamBytes bytes(in);
    ByteReader r = bytes.reader();
    return bytes.ok() && load_CsVrt(model, r, loadImage);
}

bool load_CsVrt(Modeler& model, ByteReader& r, const BackgroundImageLoader& loadImage) {
    struct Staged {
        int type = REVOLUTION;
        bool closed = false;
    };
    std::size_t n = 0;
    if (!r.read_count(n, Step1LayerBytes))
        return false;
    // The profile, curve A and curve B of every layer, in this order.
    StagedCurves curves;
    std::vector<Staged> staged;
    for (std::size_t i = 0; i < n; ++i) {
        Staged& s = staged.emplace_back();
        std::int32_t type = 0;
        std::size_t a = 0, b = 0;
        if (!curves.read(r, 3, false) || !r.read_flag(s.closed) || !r.read_i32(type))
            return false;
        if (type < REVOLUTION || type > CLOSED_SECTION)
            return false;
        if ((s.closed && type == REVOLUTION) || (!s.closed && type == CLOSED_SECTION))
            return false;
        s.type = type;
        if (!r.read_count(a, PointBytes) || !r.read_count(b, PointBytes))
            return false;
        // Strokes have at least 3 points, and curve B is drawn after curve A.
        if (a == 1 || a == 2 || b == 1 || b == 2 || (b > 0 && a == 0))
            return false;
        if (!curves.append(r, a) || !curves.append(r, b))
            return false;
    }
    StagedImage image;
    if (!read_image(r, image) || !r.at_end())
        return false;

    model.layers.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Layer& layer = model.layers[i];
        layer.verticalProfile.points = curves.take();
        layer.verticalProfile.closed = staged[i].closed;
        layer.type = staged[i].type;
        layer.grain.curveA.points = curves.take();
        layer.grain.curveB.points = curves.take();
    }
    apply_image(model.bgVrt, image, loadImage);
    return true;
}

// ---- .step2 ----------------------------------------------------------------

void save_CsHrz(const Modeler& model, std::ostream& out) {
    ByteWriter w(out);
    w.count(model.layers.size());
    w.count(model.foldAngles.size());
    for (double a : model.foldAngles)
        w.f64(a);
    for (const Layer& layer : model.layers) {
        w.count(layer.horizontalCurves.size());
        for (const Polyline2d& curve : layer.horizontalCurves)
            w.points(curve.points);
        w.flag(layer.hasGrain);
        if (layer.hasGrain)
            w.points(layer.grain.horizontalCurve.points);
    }
    save_image(w, model.bgHrz);
}

bool load_CsHrz(Modeler& model, std::istream& in, const BackgroundImageLoader& loadImage) {
    StreamBytes bytes(in);
    ByteReader r = bytes.reader();
    return bytes.ok() && load_CsHrz(model, r, loadImage);
}

bool load_CsHrz(Modeler& model, ByteReader& r, const BackgroundImageLoader& loadImage) {
    if (!read_layer_count(r, model.layers.size()))
        return false;
    std::size_t k = 0;
    if (!r.read_count(k, ValueBytes) || (k == 0 && model.foldMode == 1))
        return false;
    std::vector<double> angles;
    if (!r.read_doubles(k, angles) || !fold_angles_usable(angles))
        return false;
    // Per layer its horizontal curves, then its grain's curve when it has a
    // grain.
    StagedCurves curves;
    std::vector<std::size_t> curveCounts(model.layers.size());
    for (std::size_t i = 0; i < model.layers.size(); ++i) {
        if (!r.read_count(curveCounts[i], CurveBytes))
            return false;
        for (std::size_t j = 0; j < curveCounts[i]; ++j)
            if (!curves.read(r, 3, false))
                return false;
        if (!read_grain_flag(r, model.layers[i]))
            return false;
        if (model.layers[i].hasGrain && !curves.read(r, 3, true))
            return false;
    }
    StagedImage image;
    if (!read_image(r, image) || !r.at_end())
        return false;

    model.foldAngles = std::move(angles);
    for (std::size_t i = 0; i < model.layers.size(); ++i) {
        Layer& layer = model.layers[i];
        layer.horizontalCurves.clear();
        for (std::size_t j = 0; j < curveCounts[i]; ++j) {
            Polyline2d& curve = layer.horizontalCurves.emplace_back();
            curve.points = curves.take();
            curve.closed = true;
        }
        if (layer.hasGrain) {
            layer.grain.horizontalCurve.points = curves.take();
            layer.grain.horizontalCurve.closed = true;
        }
    }
    apply_image(model.bgHrz, image, loadImage);
    return true;
}

// ---- .step3 ----------------------------------------------------------------

void save_DeleteFace(const Modeler& model, std::ostream& out) {
    ByteWriter w(out);
    w.count(model.layers.size());
    save_layer_blocks(w, model.layers, [](ByteWriter& bw, const Layer& layer, bool ofGrain) {
        save_values(bw, ofGrain ? layer.grain.levelSet : layer.levelSet);
    });
}

bool load_DeleteFace(Modeler& model, std::istream& in) {
    StreamBytes bytes(in);
    ByteReader r = bytes.reader();
    return bytes.ok() && load_DeleteFace(model, r);
}

bool load_DeleteFace(Modeler& model, ByteReader& r) {
    std::vector<std::array<std::vector<double>, 2>> staged;
    const auto read = [](ByteReader& br, const Layer& layer, bool ofGrain, std::vector<double>& values) {
        return read_values(br, ofGrain ? layer.grain.levelSet : layer.levelSet, values);
    };
    if (!read_layer_count(r, model.layers.size()) || !read_layer_blocks(r, model.layers, staged, read) || !r.at_end())
        return false;
    apply_layer_blocks(model.layers, staged, [](Layer& layer, bool ofGrain, const std::vector<double>& values) {
        if (ofGrain)
            apply_values(layer.grain.levelSet, values, layer.grain.surface);
        else
            apply_values(layer.levelSet, values, layer.surface);
    });
    return true;
}

// ---- .step4 ----------------------------------------------------------------

void save_Grain(const Modeler& model, std::ostream& out) {
    ByteWriter w(out);
    w.count(model.layers.size());
    for (const Layer& layer : model.layers) {
        w.flag(layer.hasGrain);
        if (!layer.hasGrain)
            continue;
        w.f64(layer.grain.spacing);
        w.count(layer.surface.n_faces());
        for (const auto f : layer.surface.faces())
            w.flag(layer.surface.data(f).grainMark);
        const Mesh0& grain = layer.grain.surface;
        w.count(grain.n_vertices());
        for (const auto v : grain.vertices())
            w.vec3(toVec3d(grain.point(v)));
    }
}

bool load_Grain(Modeler& model, std::istream& in) {
    StreamBytes bytes(in);
    ByteReader r = bytes.reader();
    return bytes.ok() && load_Grain(model, r);
}

bool load_Grain(Modeler& model, ByteReader& r) {
    struct Staged {
        double spacing = 0.0;
        std::vector<bool> marks;
        std::vector<Vec3d> points;
    };
    if (!read_layer_count(r, model.layers.size()))
        return false;
    std::vector<Staged> staged(model.layers.size());
    for (std::size_t i = 0; i < model.layers.size(); ++i) {
        const Layer& layer = model.layers[i];
        Staged& s = staged[i];
        if (!read_grain_flag(r, layer))
            return false;
        if (!layer.hasGrain)
            continue;
        // Grain placement needs a positive spacing to ever finish.
        if (!r.read_f64(s.spacing) || !std::isfinite(s.spacing) || s.spacing <= 0.0)
            return false;
        std::size_t f = 0, g = 0;
        if (!r.read_count(f, 1) || f != layer.surface.n_faces())
            return false;
        s.marks.resize(f);
        for (std::size_t j = 0; j < f; ++j) {
            bool mark = false;
            if (!r.read_flag(mark))
                return false;
            s.marks[j] = mark;
        }
        if (!r.read_count(g, Point3Bytes) || g != layer.grain.surface.n_vertices())
            return false;
        s.points.resize(g);
        for (Vec3d& p : s.points)
            if (!r.read_vec3(p))
                return false;
    }
    if (!r.at_end())
        return false;

    for (std::size_t i = 0; i < model.layers.size(); ++i) {
        Layer& layer = model.layers[i];
        if (!layer.hasGrain)
            continue;
        layer.grain.spacing = staged[i].spacing;
        for (const auto f : layer.surface.faces())
            layer.surface.edit(f).grainMark = staged[i].marks[static_cast<std::size_t>(f.idx())];
        Mesh0& grain = layer.grain.surface;
        for (const auto v : grain.vertices())
            grain.set_point(v, toMeshPoint(staged[i].points[static_cast<std::size_t>(v.idx())]));
    }
    return true;
}

// ---- .step5 ----------------------------------------------------------------

void save_Color(const Modeler& model, std::ostream& out) {
    ByteWriter w(out);
    w.count(model.layers.size());
    save_layer_blocks(w, model.layers, [](ByteWriter& bw, const Layer& layer, bool ofGrain) {
        save_mesh_colors(bw, ofGrain ? layer.grain.surface : layer.surface);
    });
}

bool load_Color(Modeler& model, std::istream& in) {
    StreamBytes bytes(in);
    ByteReader r = bytes.reader();
    return bytes.ok() && load_Color(model, r);
}

bool load_Color(Modeler& model, ByteReader& r) {
    std::vector<std::array<ColorBlock, 2>> staged;
    const auto read = [](ByteReader& br, const Layer& layer, bool ofGrain, ColorBlock& block) {
        return load_mesh_colors(br, ofGrain ? layer.grain.surface : layer.surface, block);
    };
    if (!read_layer_count(r, model.layers.size()) || !read_layer_blocks(r, model.layers, staged, read) || !r.at_end())
        return false;
    apply_layer_blocks(model.layers, staged, [](Layer& layer, bool ofGrain, const ColorBlock& block) {
        apply_mesh_colors(ofGrain ? layer.grain.surface : layer.surface, block);
    });
    return true;
}

// ---- .step6 ----------------------------------------------------------------

void save_Blur(const Modeler& model, std::ostream& out) {
    ByteWriter w(out);
    save_layer_blocks(w, model.layers, [](ByteWriter& bw, const Layer& layer, bool ofGrain) {
        save_mesh_blur(bw, ofGrain ? layer.grain.surface : layer.surface);
    });
}

bool load_Blur(Modeler& model, std::istream& in) {
    StreamBytes bytes(in);
    ByteReader r = bytes.reader();
    return bytes.ok() && load_Blur(model, r);
}

bool load_Blur(Modeler& model, ByteReader& r) {
    std::vector<std::array<BlurBlock, 2>> staged;
    const auto read = [](ByteReader& br, const Layer& layer, bool ofGrain, BlurBlock& block) {
        return load_mesh_blur(br, ofGrain ? layer.grain.surface : layer.surface, block);
    };
    // Without a layer count, left-over bytes are also the only sign of a file
    // written for a model with more model.layers.
    if (!read_layer_blocks(r, model.layers, staged, read) || !r.at_end())
        return false;
    apply_layer_blocks(model.layers, staged, [](Layer& layer, bool ofGrain, const BlurBlock& block) {
        apply_mesh_blur(ofGrain ? layer.grain.surface : layer.surface, block);
    });
    return true;
}
