// Compiled, never run: the model's headers follow a Qt OpenGL header (which
// includes the system's gl.h) without a clash, so Qt files can include the
// model directly. A GL header creeping back into one of them (GLEW refuses to
// follow gl.h) fails the build here.

#include <QtGui/QOpenGLFunctions>

#include "app/core.h"
#include "browsing/salad/salad_scene.h"
#include "browsing/scene.h"
#include "modeling/modeler.h"
