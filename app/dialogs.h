#pragma once
// The modal dialogs the States open (save-file, colour, OK/Cancel), behind one
// small interface: the shell provides the Qt one, tests a scripted one. While
// any of them is open, Core::modalDepth is raised so that mode commands and
// view input are ignored; painting goes on.

#include <optional>
#include <string>

struct SaveFileChoice {
    std::string path;
    // The chosen file's extension as typed (not lower-cased); empty when none.
    std::string ext;
};

struct Rgb8 {
    unsigned char r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // filter is in the "description|pattern|...||" form, e.g.
    // "scene files|*.scene||"; the dialog asks before overwriting, hides any
    // read-only option and leaves the working directory unchanged.
    std::optional<SaveFileChoice> save_file(const std::string& defaultExt,
                                            const std::string& initialName,
                                            const std::string& filter);
    std::optional<Rgb8> choose_color(Rgb8 initial);
    // True on OK, false on Cancel.
    bool ok_cancel(const std::string& text);

  protected:
    virtual std::optional<SaveFileChoice> run_save_file(const std::string& defaultExt,
                                                        const std::string& initialName,
                                                        const std::string& filter) = 0;
    virtual std::optional<Rgb8> run_choose_color(Rgb8 initial) = 0;
    virtual bool run_ok_cancel(const std::string& text) = 0;
};
