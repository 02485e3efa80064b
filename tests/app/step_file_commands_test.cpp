// Step files from the States: the S key's save dialog (its arguments, the
// file written, no redraw), drops of ".step1" to ".step6" with their redraw
// rules and console lines (a damaged file, a missing one, a folder, files no
// loader may read whole), and the save/load commands of every step.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/states/state_blur.h"
#include "app/states/state_color.h"
#include "app/states/state_cs_hrz.h"
#include "app/states/state_cs_vrt.h"
#include "app/states/state_delete_face.h"
#include "app/states/state_grain.h"
#include "app/states/step_file_commands.h"
#include "scripted_dialogs.h"
#include "sketch_fixture.h"
#include "tests/modeling/step_file_fixtures.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/console_capture.h"
#include "tests/support/fifo_watchdog.h"
#include "tests/support/special_files.h"

namespace {

namespace fs = std::filesystem;
using Tamb::testing::ConsoleCapture;

// Records the arguments of each save-dialog request before handing it to the scripted base, so a
// test can check the extension, initial name and filter a State asked for while the answer still
// comes from saveAnswer.
class RecordingDialogs : public ScriptedDialogs {
  public:
    // Each request overwrites these three, so they hold the latest request only and stay empty
    // until a State opens a save dialog.
    std::string defaultExt, initialName, filter;

  protected:
    // Stores first and delegates second: the returned choice, or a cancel when saveAnswer is
    // reset, is whatever the scripted base gives for the same arguments.
    std::optional<SaveFileChoice> run_save_file(const std::string& ext, const std::string& name,
                                                const std::string& f) override {
        defaultExt = ext;
        initialName = name;
        filter = f;
        return ScriptedDialogs::run_save_file(ext, name, f);
    }
};

// Fixture for step files: a scratch directory of its own per test and the recording dialogs
// plugged into core, both undone in TearDown before the sketch fixture's own teardown runs.
class StepFileCommands : public SketchStepTest {
  protected:
    void SetUp() override {
        SketchStepTest::SetUp();
        if (HasFatalFailure())
            return;
        // The process id in the name keeps parallel test processes apart, and remove_all clears
        // whatever an earlier run with the same id left behind.
        dir = fs::temp_directory_path() / ("lumivo_step_files_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // core keeps only a pointer to the fixture's member, so TearDown must null it before the
        // fixture is destroyed.
        core.dialogs = &dialogs;
    }
    void TearDown() override {
        core.dialogs = nullptr;
        // Background image names would otherwise carry into the next test on core's modeler.
        core.modeler.bgVrt.fileName.clear();
        core.modeler.bgHrz.fileName.clear();
        fs::remove_all(dir);
        SketchStepTest::TearDown();
    }

    // The model's data without its textures, which the GL start-up owns.
    void install(const Modeler& m) {
        // Field by field, so the target keeps its own textures while layers, fold settings,
        // background names and corners come from m.
        model.layers = m.layers;
        model.foldMode = m.foldMode;
        model.foldAngles = m.foldAngles;
        model.bgVrt.fileName = m.bgVrt.fileName;
        model.bgVrt.corners = m.bgVrt.corners;
        model.bgHrz.fileName = m.bgHrz.fileName;
        model.bgHrz.corners = m.bgHrz.corners;
    }
    // Whole file as raw bytes; a path that cannot be opened reads as an empty string rather than
    // failing.
    static std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Creates or truncates; a failed open writes nothing and reports nothing.
    static void put(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Scripts the next save dialog to return p with its extension, dot included: dir/"saved.step4"
    // gives the choice {".../saved.step4", ".step4"}.
    void answer(const fs::path& p) { dialogs.saveAnswer = SaveFileChoice{p.string(), p.extension().string()}; }

    RecordingDialogs dialogs;
    fs::path dir;
};

// One row of the step tables: the State, its step number 1 to 6, the reader named in its error
// line, and whether a good load repaints.
struct SketchStep {
    State& state;
    int step;
    const char* reader;
    bool redrawsOnLoad;
};

// For each step S must write exactly that step's format of the model over an existing file, pass
// the dialog "stepN", "*.stepN" and the "StepN files|*.stepN||" filter, and never repaint; a
// cancelled dialog then writes nothing.
TEST_F(StepFileCommands, SKeyOfSteps1To6SavesThroughTheDialogWithoutRedraw) {
    const SketchStep steps[] = {{StateCsVrt::instance(), 1, "", true},
                                {StateCsHrz::instance(), 2, "", true},
                                {StateDeleteFace::instance(), 3, "", false},
                                {StateGrain::instance(), 4, "", true},
                                {StateColor::instance(), 5, "", true},
                                {StateBlur::instance(), 6, "", false}};
    // Indexed by step - 1: formats[0] is the step1 layout.
    const auto formats = step_fixtures::formats();
    install(step_fixtures::model());
    for (const SketchStep& s : steps) {
        const std::string n = std::to_string(s.step);
        SCOPED_TRACE("step " + n);
        const fs::path file = dir / ("saved.step" + n);
        // Pre-filled so the exact comparison below also proves the save truncates instead of
        // appending.
        put(file, "previous");
        answer(file);
        const int before = repaints();
        key(s.state, 'S');
        EXPECT_EQ(dialogs.defaultExt, "step" + n);
        EXPECT_EQ(dialogs.initialName, "*.step" + n);
        EXPECT_EQ(dialogs.filter, "Step" + n + " files|*.step" + n + "||");
        EXPECT_EQ(contents(file), step_fixtures::bytes_of(formats[s.step - 1], model));
        EXPECT_EQ(repaints(), before);

        // Cancelled: nothing written.
        fs::remove(file);
        // A reset answer makes the scripted dialog report a cancel.
        dialogs.saveAnswer.reset();
        key(s.state, 'S');
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST_F(StepFileCommands, DropsOfSteps1To6) {
    const SketchStep steps[] = {{StateCsVrt::instance(), 1, "load_CsVrt", true},
                                {StateCsHrz::instance(), 2, "load_CsHrz", true},
                                {StateDeleteFace::instance(), 3, "load_DeleteFace", false},
                                {StateGrain::instance(), 4, "load_Grain", true},
                                {StateColor::instance(), 5, "load_Color", true},
                                {StateBlur::instance(), 6, "load_Blur", false}};
    const auto formats = step_fixtures::formats();
    for (const SketchStep& s : steps) {
        const std::string n = std::to_string(s.step);
        SCOPED_TRACE("step " + n);
        const step_fixtures::Format& format = formats[s.step - 1];
        Modeler source = step_fixtures::model();
        // With no horizontal image named, only step 1's vertical image is left to report on load,
        // so the other steps expect a silent console.
        source.bgHrz.fileName.clear();
        const std::string bytes = step_fixtures::bytes_of(format, source);
        const fs::path good = dir / ("good.step" + n);
        const fs::path damaged = dir / ("damaged.step" + n);
        put(good, bytes);
        // One byte short of a valid file: 100 good bytes give 99, enough for each reader to fail.
        put(damaged, bytes.substr(0, bytes.size() - 1));

        // Loading into a different model makes a successful load visible, and the snapshot proves
        // the three failed loads below leave it untouched and unrepainted.
        install(step_fixtures::other_model());
        const std::string before = step_fixtures::snapshot(model);
        ConsoleCapture console;
        int repainted = repaints();
        s.state.load(damaged.string(), "step" + n);
        EXPECT_EQ(console.out(), "Error occurred in Modeler::" + std::string(s.reader) + "()\n");
        EXPECT_EQ(step_fixtures::snapshot(model), before);
        EXPECT_EQ(repaints(), repainted);

        console.clear();
        s.state.load((dir / "missing").string(), "step" + n);
        EXPECT_EQ(console.out(), "Couldn't open file: " + (dir / "missing").string() + "\n");

        // A dropped folder is no file; reading it would fail with an exception.
        const fs::path folder = dir / ("folder.step" + n);
        fs::create_directories(folder);
        console.clear();
        s.state.load(folder.string(), "step" + n);
        EXPECT_EQ(console.out(), "Couldn't open file: " + folder.string() + "\n");
        EXPECT_EQ(step_fixtures::snapshot(model), before);
        EXPECT_EQ(repaints(), repainted);

        console.clear();
        s.state.load(good.string(), "step" + n);
        // Steps 3 and 6 load silently, the others repaint exactly once.
        EXPECT_EQ(repaints(), repainted + (s.redrawsOnLoad ? 1 : 0));
        if (s.step == 1) {
            // The named image is not there: reported, name emptied, corners from the file.
            EXPECT_EQ(console.out(), "Couldn't load image file: side.png\n");
            EXPECT_EQ(model.bgVrt.fileName, "");
            EXPECT_EQ(model.bgVrt.corners, source.bgVrt.corners);
            // Restored so the byte comparison below holds against the original source.
            model.bgVrt.fileName = source.bgVrt.fileName;
        } else {
            EXPECT_EQ(console.out(), "");
        }
        // A good load must reproduce the dropped file byte for byte when written back in the same
        // format.
        EXPECT_EQ(step_fixtures::bytes_of(format, model), bytes);

        // Another step's file is not this step's business.
        repainted = repaints();
        const std::string now = step_fixtures::snapshot(model);
        // A wrong extension is ignored: step 1 is offered "step2", every other step "step1", and
        // neither the model nor the repaint count may change.
        s.state.load(good.string(), s.step == 1 ? "step2" : "step1");
        EXPECT_EQ(step_fixtures::snapshot(model), now);
        EXPECT_EQ(repaints(), repainted);
    }
}

// Files no writer makes, dropped on their step: the paths no loader may read
// whole (special_files), a sparse file of 256 MiB whose first count already
// refuses it, and a file of size 0 that yields 14 bytes. Each is refused with
// its line after the few bytes that tell, holding little more than the
// reader's window, and the model stays as it was.
TEST_F(StepFileCommands, HostileFilesAreRefusedAfterTheirFirstBytes) {
    // Indexed by step - 1, matching the error line each step's loader prints.
    const char* readers[] = {"load_CsVrt", "load_CsHrz", "load_DeleteFace", "load_Grain", "load_Color", "load_Blur"};
    install(step_fixtures::model());
    const std::string before = step_fixtures::snapshot(model);
    // When made() is false the "made as it is read" case is skipped for every step.
    Tamb::testing::MadeFile made("lumivo-bounds");
    for (int step = 1; step <= 6; ++step) {
        const std::string ext = "step" + std::to_string(step);
        SCOPED_TRACE(ext);
        std::vector<Tamb::testing::SpecialFile> files = Tamb::testing::special_files(dir.string(), ext);
        const std::string sparse = (dir / ("sparse." + ext)).string();
        // 256 << 20 = 268435456 bytes, with no data actually written.
        ASSERT_TRUE(Tamb::testing::make_sparse_file(sparse, std::uintmax_t(256) << 20));
        files.push_back({"sparse", sparse, true});
        if (made.made()) {
            files.push_back({"made as it is read", (dir / ("made." + ext)).string(), true});
            ASSERT_TRUE(Tamb::testing::make_link(files.back().path, Tamb::testing::MadeFile::Path));
        }
        // finish() reports whether the FIFO listed among the files was opened; a loader must
        // refuse it without opening.
        Tamb::testing::FifoWatchdog watchdog(Tamb::testing::fifo_path(files));
        for (const Tamb::testing::SpecialFile& file : files) {
            SCOPED_TRACE(file.name);
            ConsoleCapture console;
            // Counts allocation above the current level: each refusal may hold at most 1 << 20
            // bytes and take at most 0.25 s.
            const Tamb::testing::PeakAbove peak;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(load_step_file(step, file.path));
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            EXPECT_LE(peak.bytes(), std::size_t(1) << 20);
            EXPECT_LE(took.count(), 0.25);
            // Files that open get the reader's error line; the rest get the open failure with
            // their path.
            EXPECT_EQ(console.out(), file.opens ? "Error occurred in Modeler::" + std::string(readers[step - 1]) + "()\n"
                                                : "Couldn't open file: " + file.path + "\n");
            EXPECT_EQ(step_fixtures::snapshot(model), before);
        }
        EXPECT_TRUE(watchdog.finish()) << "the FIFO was opened";
    }
}

// The command pair per step: save through the dialog, load back into another model, then refuse a
// truncated copy, one with a trailing NUL, and a folder.
TEST_F(StepFileCommands, EveryStepSavesAndLoadsThroughTheCommands) {
    const char* readers[] = {"load_CsVrt", "load_CsHrz", "load_DeleteFace", "load_Grain", "load_Color", "load_Blur"};
    const auto formats = step_fixtures::formats();
    for (int step = 1; step <= 6; ++step) {
        const std::string n = std::to_string(step);
        SCOPED_TRACE("step " + n);
        install(step_fixtures::model());
        // A named image that cannot be found is emptied on load, as the step 1 drop shows, so both
        // names are cleared up front for the comparison after loading to hold.
        model.bgVrt.fileName.clear();
        model.bgHrz.fileName.clear();
        const std::string expected = step_fixtures::bytes_of(formats[step - 1], model);
        const fs::path file = dir / ("round.step" + n);
        answer(file);
        save_step_file(step);
        EXPECT_EQ(dialogs.filter, "Step" + n + " files|*.step" + n + "||");
        ASSERT_EQ(contents(file), expected);

        install(step_fixtures::other_model());
        EXPECT_TRUE(load_step_file(step, file.string()));
        EXPECT_EQ(step_fixtures::bytes_of(formats[step - 1], model), expected);

        install(step_fixtures::other_model());
        const std::string before = step_fixtures::snapshot(model);
        const std::string error = "Error occurred in Modeler::" + std::string(readers[step - 1]) + "()\n";
        // Both one byte short and one extra zero byte at the end must be refused with the reader's
        // line and no change to the model.
        for (const std::string& damaged : {expected.substr(0, expected.size() - 1), expected + '\0'}) {
            SCOPED_TRACE(damaged.size());
            ConsoleCapture console;
            put(file, damaged);
            EXPECT_FALSE(load_step_file(step, file.string()));
            EXPECT_EQ(console.out(), error);
            EXPECT_EQ(step_fixtures::snapshot(model), before);
        }

        ConsoleCapture console;
        const fs::path folder = dir / ("folder.step" + n);
        fs::create_directories(folder);
        EXPECT_FALSE(load_step_file(step, folder.string()));
        EXPECT_EQ(console.out(), "Couldn't open file: " + folder.string() + "\n");
        EXPECT_EQ(step_fixtures::snapshot(model), before);
    }
}

TEST_F(StepFileCommands, SaveFailuresAreReported) {
    install(step_fixtures::model());
    put(dir / "plain", "x");
    // The parent "plain" is a regular file, so the target cannot even be opened.
    const fs::path unreachable = dir / "plain" / "a.step5";
    ConsoleCapture console;
    answer(unreachable);
    save_step_file(5);
    EXPECT_EQ(console.out(), "Couldn't open file: " + unreachable.string() + "\n");

    // A directory where the file should go: the final step fails.
    console.clear();
    const fs::path taken = dir / "taken.step5";
    fs::create_directories(taken / "inside");
    answer(taken);
    save_step_file(5);
    EXPECT_EQ(console.out(), "Couldn't write file: " + taken.string() + "\n");
    // The failed save leaves the existing directory and its contents in place.
    EXPECT_TRUE(fs::is_directory(taken / "inside"));

    // Without dialogs every dialog counts as cancelled.
    console.clear();
    core.dialogs = nullptr;
    save_step_file(5);
    EXPECT_EQ(console.out(), "");
}

} // namespace
