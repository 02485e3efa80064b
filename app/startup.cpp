/*
 * Sets process-wide toolkit defaults in one call: an environment variable that picks the GL
 * integration, the default surface format that later OpenGL surfaces and contexts take, and the
 * names that settings are stored under.
 */
#include "app/startup.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtGui/QSurfaceFormat>

void prepare_toolkit() {
    // The variable only takes effect if it is set before the application object reads the
    // environment.
    qputenv("QT_XCB_GL_INTEGRATION", QByteArray("xcb_glx"));

    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);

    QCoreApplication::setOrganizationName(QStringLiteral("Lumivo demo"));
    QCoreApplication::setApplicationName(QStringLiteral("Lumivo demo"));
}
