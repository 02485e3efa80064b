// Step 7 in the real window: the keys reach the synthesis through the view
// (Enter, Up, Down with the wedge-count rule; nothing for plain Up/Down) and S
// saves through the dialog interface in the form its extension names.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include "app/app.h"
#include "app/core.h"
#include "app/states/state_synth_hrz.h"
#include "app/view.h"
#include "browsing/files/mesh_list_files.h"
#include "main_window_fixture.h"
#include "scripted_dialogs.h"
#include "tests/modeling/synthesis_fixtures.h"
#include "tests/support/console_capture.h"

namespace {

// Only the fields Step 7 reads: the background images keep their textures.
void install_model(const Modeler& source) {
    Modeler& modeler = Core::instance().modeler;
    modeler.foldMode = source.foldMode;
    modeler.foldAngles = source.foldAngles;
    modeler.repeatAngles.clear();
    modeler.pca = Tamb::Pca();
    modeler.layers = source.layers;
}

// A plain model of two layers, or a folded one of two revolutions and a
// closed section in K sectors, as Core's model.
void install_plain_synth_model() {
    Modeler modeler;
    modeler.layers = {synthesis_fixtures::plainLayer(synthesis_fixtures::wavyCurve(20), 1.0),
                      synthesis_fixtures::plainLayer(synthesis_fixtures::wavyCurve(16, 1.0, 0.1), 0.5)};
    install_model(modeler);
}

void install_folded_synth_model(int K) {
    install_model(synthesis_fixtures::foldedModel(K));
}

void clear_synth_model() {
    install_model(Modeler());
    Core::instance().scene.surfaces.clear();
}

std::size_t synth_repeat_count() { return Core::instance().modeler.repeatAngles.size(); }

std::size_t scene_surface_count() { return Core::instance().scene.surfaces.size(); }

// Sum of every coordinate of every surface: changes with each variation.
double scene_point_sum() {
    double sum = 0.0;
    for (const Surface& s : Core::instance().scene.surfaces)
        for (const auto v : s.mesh.vertices()) sum += s.mesh.point(v)[0] + s.mesh.point(v)[1] + s.mesh.point(v)[2];
    return sum;
}

// Reads a mesh list into a scratch Scene; its surface count, or -1 when refused.
int mesh_list_surface_count(const std::string& path, bool xml) {
    Scene scene;
    const bool read = xml ? load_mesh_list_xml(path, scene) : load_mesh_list_lmv(path, scene);
    return read ? static_cast<int>(scene.surfaces.size()) : -1;
}


class SynthWindow : public MainWindowTest {
  protected:
    void SetUp() override {
        showWindow(QSize(800, 600));
        savedDialogs = Core::instance().dialogs;
    }
    void TearDown() override {
        Core::instance().dialogs = savedDialogs;
        App::instance().OnModeModeling();
        clear_synth_model();
        window.reset();
    }
    void enterStep7() {
        App::instance().switch_state([] { return &StateSynthHrz::instance(); });
    }

    Dialogs* savedDialogs = nullptr;
};

TEST_F(SynthWindow, WedgeCountsOfTheKeys) {
    EXPECT_EQ(synth_wedge_count(VK_RETURN, 1), 2);
    EXPECT_EQ(synth_wedge_count(VK_RETURN, 0), 2);
    EXPECT_EQ(synth_wedge_count(VK_RETURN, 5), 5);
    EXPECT_EQ(synth_wedge_count(VK_UP, 3), 4);
    EXPECT_EQ(synth_wedge_count(VK_DOWN, 3), 2);
    EXPECT_EQ(synth_wedge_count(VK_DOWN, 2), 2);
    EXPECT_EQ(synth_wedge_count('A', 3), 0);

    // (fold angles, key) -> wedges of the new variation; each key draws anew.
    struct Case {
        int K;
        Qt::Key key;
        std::size_t wedges;
    };
    const Case cases[] = {{3, Qt::Key_Down, 2}, {3, Qt::Key_Up, 4},     {3, Qt::Key_Return, 3},
                          {2, Qt::Key_Down, 2}, {1, Qt::Key_Return, 2}, {1, Qt::Key_Down, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.K) + " sectors, key " + std::to_string(c.key));
        install_folded_synth_model(c.K);
        enterStep7();
        ASSERT_EQ(synth_repeat_count(), static_cast<std::size_t>(c.K));
        // Two revolutions joined, one section surface per wedge.
        EXPECT_EQ(scene_surface_count(), 2u + static_cast<std::size_t>(c.K));
        const double before = scene_point_sum();
        QTest::keyClick(&view(), c.key);
        EXPECT_EQ(synth_repeat_count(), c.wedges);
        EXPECT_EQ(scene_surface_count(), 2u + c.wedges);
        EXPECT_NE(scene_point_sum(), before);
    }
}

TEST_F(SynthWindow, PlainModelRedrawsOnlyOnEnter) {
    install_plain_synth_model();
    enterStep7();
    ASSERT_EQ(scene_surface_count(), 2u);
    const double first = scene_point_sum();
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_A}) {
        QTest::keyClick(&view(), key);
        EXPECT_EQ(scene_point_sum(), first);
    }
    QTest::keyClick(&view(), Qt::Key_Return);
    EXPECT_EQ(scene_surface_count(), 2u);
    EXPECT_NE(scene_point_sum(), first);
    // Entering again draws another variation.
    const double second = scene_point_sum();
    enterStep7();
    EXPECT_NE(scene_point_sum(), second);
}

TEST_F(SynthWindow, SSavesTheFormItsExtensionNames) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("lumivo_synth_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    install_folded_synth_model(3);
    enterStep7();
    ScriptedDialogs dialogs;
    Core::instance().dialogs = &dialogs;
    struct Case {
        const char* name;
        const char* ext;
        int surfaces; // read back; -1: no file
        const char* line;
    };
    const Case cases[] = {{"v.xml", "xml", 5, ""},
                          {"v.lmv", "lmv", 5, ""},
                          {"v.XML", "XML", -1, "Unknown extension \"XML\": nothing saved (xml or lmv)\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        dialogs.saveAnswer = SaveFileChoice{path, c.ext};
        const double before = scene_point_sum();
        Tamb::testing::ConsoleCapture console;
        QTest::keyClick(&view(), Qt::Key_S);
        EXPECT_EQ(console.out(), c.line);
        EXPECT_EQ(scene_point_sum(), before);
        if (c.surfaces < 0) {
            EXPECT_FALSE(fs::exists(path));
            continue;
        }
        EXPECT_EQ(mesh_list_surface_count(path, std::string(c.ext) == "xml"), c.surfaces);
    }
    EXPECT_EQ(dialogs.opened, 3);
    // Cancel saves nothing.
    dialogs.saveAnswer.reset();
    QTest::keyClick(&view(), Qt::Key_S);
    EXPECT_EQ(dialogs.opened, 4);
    fs::remove_all(dir);
}

} // namespace
