#include "app/states/step_file_commands.h"

#include <cstddef>
#include <exception>
#include <iostream>
#include <string>

#include "app/core.h"
#include "app/dialogs.h"
#include "modeling/byte_reader.h"
#include "modeling/reported_file_io.h"
#include "modeling/step_files.h"
#include "util/regular_file_reader.h"

namespace {

struct StepFile {
    const char* ext;
    const char* initialName;
    const char* filter;
    const char* readerName;
    void (*save)(const Modeler&, std::ostream&);
    // The file of a model without layers: what a file of size 0 may yield.
    std::size_t emptyBytes;
};

// An empty image name is 4 bytes, its corners 64.
constexpr std::size_t ImageBytes = 4 + 64;

const StepFile* step_file(int step) {
    static const StepFile files[] = {
        {"step1", "*.step1", "Step1 files|*.step1||", "load_CsVrt", &save_CsVrt, 4 + ImageBytes},
        {"step2", "*.step2", "Step2 files|*.step2||", "load_CsHrz", &save_CsHrz, 8 + ImageBytes},
        {"step3", "*.step3", "Step3 files|*.step3||", "load_DeleteFace", &save_DeleteFace, 4},
        {"step4", "*.step4", "Step4 files|*.step4||", "load_Grain", &save_Grain, 4},
        {"step5", "*.step5", "Step5 files|*.step5||", "load_Color", &save_Color, 4},
        {"step6", "*.step6", "Step6 files|*.step6||", "load_Blur", &save_Blur, 0},
    };
    if (step < 1 || step > 6)
        return nullptr;
    return &files[step - 1];
}

bool read_step(int step, ByteReader& in) {
    Core& core = Core::instance();
    Modeler& modeler = core.modeler;
    const BackgroundImageLoader loadImage = [&core](BackgroundImage& image) { image.load(core.viewer); };
    switch (step) {
    case 1:
        return load_CsVrt(modeler, in, loadImage);
    case 2:
        return load_CsHrz(modeler, in, loadImage);
    case 3:
        return load_DeleteFace(modeler, in);
    case 4:
        return load_Grain(modeler, in);
    case 5:
        return load_Color(modeler, in);
    default:
        return load_Blur(modeler, in);
    }
}

} // namespace

void save_step_file(int step) {
    const StepFile* file = step_file(step);
    Core& core = Core::instance();
    if (!file || !core.dialogs)
        return;
    const auto choice = core.dialogs->save_file(file->ext, file->initialName, file->filter);
    if (!choice)
        return;
    const Modeler& modeler = core.modeler;
    write_file_reporting(choice->path, [&](std::ostream& out) { file->save(modeler, out); });
}

bool load_step_file(int step, const std::string& path) {
    const StepFile* format = step_file(step);
    if (!format)
        return false;
    // Only a regular file opens as a step file: a directory would open and
    // then fail to read, a FIFO would block the open, a device never ends.
    // It is read as the reader takes its fields, so a count that cannot fit
    // the file's size refuses it before the rest is read.
    Tamb::RegularFileReader file(path, format->emptyBytes);
    if (!file.is_open()) {
        std::cout << "Couldn't open file: " << path << std::endl;
        return false;
    }
    // A file that cannot be read is refused with the step's own line.
    // Whatever escapes the readers (an allocation, the image load) must not
    // reach the toolkit's event loop, which would end the program.
    bool loaded = false;
    try {
        FileByteSource source(file);
        ByteWindow window(source);
        ByteReader in(window);
        loaded = !file.failed() && read_step(step, in);
    } catch (const std::exception&) {
        loaded = false;
    }
    if (!loaded) {
        std::cout << "Error occurred in Modeler::" << format->readerName << "()" << std::endl;
        return false;
    }
    return true;
}
