#pragma once

/// The OpenGL driver (with a software rasterizer, its code generator too) takes tens of
/// milliseconds to load and set up before the first window can draw. It loads on a thread of
/// its own while the interface's QML loads, instead of after it.
namespace graphicswarmup {

/// Before the engine loads the main window; a no-op where the scene graph draws otherwise.
void start();

} // namespace graphicswarmup
