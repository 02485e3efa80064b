#pragma once
// The frame probe of the window tests: when LUMIVO_FRAME_PROBE is set (to
// anything but empty), the program reports on its console what reached the
// screen and what input it had taken in by then:
//   "Frame shown after N draws, input E at X Y, D drops"
// for every frame the view's window puts on screen (composed, swapped, and
// the X server done with it), N the frames the view drew since the last one
// shown (a draw nobody sees shows as N > 1), and
//   "Idle, input E at X Y, D drops"
// once the event queue has gone idle after input was read or a frame shown.
// E counts the key and button presses and releases read from the X server,
// X Y is the pointer's root position as of the last pointer event, D the
// files dropped on the view (see app/x_input_tally.h). A test that counts
// what it sends waits for the idle line that matches. Without the variable
// nothing is installed.

class View;

void install_frame_probe(View& view);
