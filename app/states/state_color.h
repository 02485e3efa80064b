#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/state.h"
#include "util/texture_object.h"
#include "util/vector.h"

class Mesh0;

// Step 5: painting front and back colours on the layer surfaces and grain
// templates. Each painted vertex (and its seam twin) becomes a colour
// constraint of the side the user looks at; releasing the button diffuses the
// colours of the whole surface from the constraints.
class StateColor final : public State {
  public:
    enum Mode { Paint = 0, Erase = 1, ColorPickup = 2 };

    static StateColor& instance();

    void draw() override;
    void OnLButtonDown(unsigned flags, const Point& point) override;
    void OnLButtonUp(unsigned flags, const Point& point) override;
    void OnRButtonDown(unsigned flags, const Point& point) override;
    void OnRButtonUp(unsigned flags, const Point& point) override;
    void OnMouseMove(unsigned flags, const Point& point) override;
    std::string message() override;
    void enter() override;
    void restore_gl_settings() override;
    void OnKeyDown(unsigned nChar, unsigned nRepCnt, unsigned nFlags) override;
    void load(const std::string& path, const std::string& ext) override;

    int mode = Paint;
    // Index of the mesh being painted (numbering of mesh_numbering.h).
    unsigned currentMesh = 0;
    // Components 0 to 1.
    Tamb::Vec3d paintColor{0.0, 0.0, 0.0};
    // Last mouse position, window pixels with y upwards: (x, client height - y).
    Tamb::Vec2d cursor{0.0, 0.0};
    // A vertex was painted or erased since the last solve.
    bool painted = false;
    // The colour pickup image; id 0 while there is none. Its recorded width
    // and height are the image's.
    Tamb::TextureObject pickupImage;
    // width x height RGB triples, row 0 the picture's bottom row.
    std::vector<std::array<unsigned char, 3>> pickupPixels;

    // The vertices painted or erased since the last frame and the surface's
    // revisions before and after: that frame rewrites only their records and
    // redraws only the part of the picture they can change.
    struct PaintDamage {
        const Mesh0* mesh = nullptr;
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        std::vector<int> vertices;
    };
    PaintDamage damage;

  private:
    StateColor() = default;
    void note_damage(const Mesh0& mesh, std::uint64_t before, int v, int twin);
    void toggle_two_sided();
    void load_pickup_image(const std::string& path);
    void draw_pickup();
};
