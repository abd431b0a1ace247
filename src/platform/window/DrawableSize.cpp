/*
 * Asks EGL first and then GLX for the size of the surface that the calling thread's current
 * context draws into. Each is compiled in only on Linux and where its headers are found. The
 * outputs are written only on success, so a caller must test the result before using them.
 */
#include "platform/window/DrawableSize.h"

// Kept apart: the X11 headers behind GLX define macros (None, Bool, Status) that clash with other code.
#if defined(__linux__) && __has_include(<epoxy/egl.h>)
#include <epoxy/egl.h>
#define VANTREL_HAS_EGL 1
#endif
#if defined(__linux__) && __has_include(<epoxy/glx.h>) && __has_include(<X11/Xlib.h>)
#include <epoxy/glx.h>
#define VANTREL_HAS_GLX 1
#endif

bool currentDrawableSize(int& width, int& height) {
#if defined(VANTREL_HAS_EGL)
    if (epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT) {
        EGLint w = 0, h = 0;
        EGLDisplay display = eglGetCurrentDisplay();
        EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
        // A current EGL context may have no draw surface. In that case, or when a query fails, the
        // GLX attempt below still gets its turn.
        if (surface != EGL_NO_SURFACE && eglQuerySurface(display, surface, EGL_WIDTH, &w) &&
            eglQuerySurface(display, surface, EGL_HEIGHT, &h)) {
            width = w;
            height = h;
            return true;
        }
    }
#endif
#if defined(VANTREL_HAS_GLX)
    if (glXGetCurrentContext()) {
        unsigned w = 0, h = 0;
        ::Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        if (display && drawable) {
            glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
            glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            return true;
        }
    }
#endif
    (void)width;
    (void)height;
    return false;
}
