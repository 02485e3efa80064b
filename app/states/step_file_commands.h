#pragma once
// Saving and loading the step files of Steps 1 to 6 from the States: the S
// key's save dialog and the drop of a ".step<N>" file.

#include <string>

// The save dialog of Step `step` (1 to 6: default extension "step<N>", initial
// name "*.step<N>", filter "Step<N> files|*.step<N>||"); on OK the step's file
// is written through a temporary that replaces the chosen file only when
// complete. Prints "Couldn't open file: <path>" or "Couldn't write file:
// <path>" on failure. A cancelled dialog (or no dialogs) does nothing.
void save_step_file(int step);

// Reads the ".step<N>" file at path into the model. Prints "Couldn't open
// file: <path>" when path is no regular file that opens (a directory, for
// one), or "Error occurred in Modeler::load_<Name>()" when the file cannot be
// read, is damaged or does not fit (the model is then unchanged). Throws
// nothing. Steps 1 and 2
// load the image the file names. True when the model took the file: Steps 1,
// 2 and 5 redraw then, Step 3 does not.
bool load_step_file(int step, const std::string& path);
