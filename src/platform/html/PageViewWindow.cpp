/*
 * Adds a hidden OpenGL child to a window when contexts are shared and the platform is not
 * offscreen.
 */
#include "platform/html/PageViewWindow.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>

namespace platform::html {

void prepareForLaterPageViews(QWidget& window)
{
    if (QOpenGLContext::globalShareContext() && QGuiApplication::platformName() != u"offscreen")
        (new QOpenGLWidget(&window))->hide();
}

} // namespace platform::html
