#include "app/frame_probe.h"

#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/view.h"

void install_frame_probe(View& view) {
    const char* wanted = std::getenv("LUMIVO_FRAME_PROBE");
    if (!wanted || !*wanted)
        return;
    auto drawn = std::make_shared<unsigned long>(0);
    QObject::connect(&view, &View::frameDrawn, &view, [drawn] { ++*drawn; });
    QObject::connect(&view, &QOpenGLWidget::frameSwapped, &view, [drawn] {
        std::cout << "Frame shown after " << *drawn << " draws" << std::endl;
        *drawn = 0;
    });
}
