#include "app/dialogs.h"

#include "app/core.h"

namespace {

// Raises Core::modalDepth for the lifetime of one dialog. The dialog takes
// every mouse event while it runs, the releases too, so no drag or button
// held before it may outlive it.
class ModalScope {
  public:
    ModalScope() {
        Core& core = Core::instance();
        if (core.modalDepth++ == 0) {
            core.viewer.cancelDrag();
            core.lButtonDown = false;
            core.rButtonDown = false;
            core.mButtonDown = false;
        }
    }
    ~ModalScope() { --Core::instance().modalDepth; }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

} // namespace

std::optional<SaveFileChoice> Dialogs::save_file(const std::string& defaultExt,
                                                 const std::string& initialName,
                                                 const std::string& filter) {
    const ModalScope scope;
    return run_save_file(defaultExt, initialName, filter);
}

std::optional<Rgb8> Dialogs::choose_color(Rgb8 initial) {
    const ModalScope scope;
    return run_choose_color(initial);
}

bool Dialogs::ok_cancel(const std::string& text) {
    const ModalScope scope;
    return run_ok_cancel(text);
}
