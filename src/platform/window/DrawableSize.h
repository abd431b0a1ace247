#pragma once

// The size in pixels of the surface the current GL context draws into, asked of the window system
// itself (EGL or GLX). SDL's own figure is what it asked for: without a window manager a fullscreen
// request changes SDL's numbers but not the X window, and the offscreen driver never resizes its
// surface. False when the context's window system cannot be asked (then SDL's figure is all there is).
bool currentDrawableSize(int& width, int& height);
