#pragma once
// The frame probe of the window tests: when LUMIVO_FRAME_PROBE is set (to
// anything but empty), every frame the view puts on screen (its window
// composed and swapped) prints "Frame shown after N draws" on the console, N
// the frames the view drew since the last one shown. A draw nobody sees shows
// as N > 1. Without the variable nothing is installed.

class View;

void install_frame_probe(View& view);
