#pragma once
// Toolkit settings that must be in place before the application object of the
// toolkit is made: the GLX integration (the system's GLEW is built for GLX;
// an EGL context would leave it without entry points), the default surface
// format (double-buffered RGBA, depth, compatibility profile so the legacy
// calls and display lists work) and the settings names.
void prepare_toolkit();
