#pragma once
// The start-up probe of scripts/startup-probe: when LUMIVO_STARTUP_PROBE holds
// the launch time (nanoseconds since the epoch, as `date +%s%N` prints it),
// the first frame the view puts on screen (its window composed and swapped)
// prints "Start-up: first frame on screen after N ms" on the console, then
// "Start-up: processor time by then N ms" (all threads of the process).
// Without the variable nothing is installed.

class QWidget;

void install_startup_probe(QWidget& window);
