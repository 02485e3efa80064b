// The memory a refused file costs: crafted ".piece", ".scene", ".noise" and
// ".cutinfo" files whose counts fit their bytes, refused at the very end. A
// refusal may hold the file's bytes and little more, however many records
// the counts announce (a loader that builds as it reads would first make
// every empty mesh of them). This program counts every operator new of the
// process for that (tests/support/allocation_counter.h).

#include <gtest/gtest.h>

#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "browsing/cut/cut_param.h"
#include "browsing/salad/noise_volume.h"
#include "browsing/files/piece_files.h"
#include "browsing/salad/salad_scene.h"
#include "browsing/files/salad_scene_file.h"
#include "modeling/byte_reader.h"
#include "tests/browsing/salad/piece_fixtures.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/console_capture.h"
#include "util/gl_viewer.h"

namespace {

using namespace piece_fixtures;

constexpr std::size_t MiB = std::size_t(1) << 20;

using Tamb::testing::PeakAbove;

// A refusal may hold the file and as much again, and the slack of reading it
// in chunks.
void expect_bounded(const PeakAbove& peak, std::size_t fileBytes) {
    EXPECT_LE(peak.bytes(), 2 * fileBytes + 256 * 1024)
        << "a refused file of " << fileBytes << " bytes cost " << peak.bytes() << " bytes";
}

// The 1 MiB ".piece" of empty surfaces: no cut face, 131,070 surfaces of no
// vertices and no faces, then the 4 bytes of an outline count of 0 and no
// noise block.
std::string empty_surfaces_piece() {
    Bytes b;
    b.i32(0).i32(0).i32(131070);
    for (int i = 0; i < 131070; ++i)
        b.i32(0).i32(0);
    b.i32(0);
    return b.s;
}

class LoaderMemory : public ::testing::Test {
  protected:
    TempDir dir{"lumivo_loader_memory"};
    Tamb::testing::ConsoleCapture console;
};

TEST_F(LoaderMemory, RefusedPieceOfManyEmptySurfacesCostsAboutItsBytes) {
    const std::string bytes = empty_surfaces_piece();
    ASSERT_EQ(bytes.size(), MiB);
    const std::string path = dir.write("empty.piece", bytes);
    Piece piece;
    const PeakAbove peak;
    EXPECT_FALSE(load_piece(path, piece));
    expect_bounded(peak, bytes.size());
    EXPECT_EQ(console.out(), "Couldn't read file: " + path + "\n");

    // The same surfaces as a sound body, with trailing bytes: refused before
    // any of them is made.
    Bytes tail;
    tail.i32(0).raw(std::string(288, '\0').data(), 288).i32(7);
    const std::string trailing = dir.write("trailing.piece", bytes + tail.s);
    const PeakAbove again;
    EXPECT_FALSE(load_piece(trailing, piece));
    expect_bounded(again, bytes.size() + tail.s.size());
}

TEST_F(LoaderMemory, RefusedSceneOfManyEmptyPiecesCostsAboutItsBytes) {
    // 3,400 bodies of an empty piece (the smallest body), the last one with
    // a negative noise edge.
    const std::string body = bytes_of(Piece());
    ASSERT_EQ(body.size(), MinPieceBodyBytes);
    Bytes b;
    b.i32(3400);
    for (int i = 0; i < 3400; ++i)
        b.s += body;
    put<std::int32_t>(b.s, b.s.size() - body.size() + 16, -1);
    const std::string path = dir.write("empty.scene", b.s);
    SaladScene salad;
    const PeakAbove peak;
    EXPECT_FALSE(salad.load(path));
    expect_bounded(peak, b.s.size());
    EXPECT_EQ(console.out(), "Couldn't read file: " + path + "\n");
}

TEST_F(LoaderMemory, RefusedNoiseAndCutFilesCostAboutTheirBytes) {
    // N = 64: 1 MiB a volume, both there, and one byte more.
    Bytes noise;
    noise.i32(64).raw(std::string(2 * MiB, '\x11').data(), 2 * MiB).raw("x", 1);
    const std::string noisePath = dir.write("long.noise", noise.s);
    NoiseVolume volume;
    {
        const PeakAbove peak;
        EXPECT_FALSE(volume.load(noisePath));
        expect_bounded(peak, noise.s.size());
    }
    // A stroke of 65,536 points and a byte more than they take.
    CutParam saved;
    saved.stroke.assign(65536, {1.0, 2.0});
    std::ostringstream out(std::ios::binary);
    saved.save(out, Tamb::Camera());
    const std::string cutPath = dir.write("long.cutinfo", out.str() + "x");
    CutParam param;
    Tamb::GLViewer viewer;
    {
        const PeakAbove peak;
        EXPECT_FALSE(load_cut_file(cutPath, param, viewer));
        expect_bounded(peak, out.str().size() + 1);
    }
    EXPECT_EQ(console.out(),
              "Couldn't read file: " + noisePath + "\nCouldn't read cut file: " + cutPath + "\n");
}

} // namespace
