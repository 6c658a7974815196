#pragma once

#include <QString>

// How the web views' pictures reach the screen. The engine hands every frame to a Qt Quick scene
// graph, which by default composites it with OpenGL. On a machine without a GPU that OpenGL is
// emulated on the CPU, and compositing each small page update (the player's clock ticks every
// second) that way costs several times what Qt Quick's own software renderer needs for the same
// picture. So the software renderer is taken whenever there is no OpenGL that a GPU does.
class RenderingPath
{
public:
    enum class Choice { Hardware, Software };

    // Whether an OpenGL renderer name (GL_RENDERER) belongs to an implementation that draws on the
    // CPU; a GPU passed through to a virtual machine counts as hardware.
    static bool isSoftwareRenderer(const QString &renderer);
    // The path for a renderer name; empty: no OpenGL context could be made at all.
    static Choice choiceFor(const QString &renderer);
    // GL_RENDERER of a context made the way Qt makes its own; empty when none can be made current.
    static QString openGLRenderer();

    // Decides for this process and tells Qt Quick. Must run after the application object exists
    // (the probe needs the window system) and before the first web view (the scene graph's backend
    // is fixed when the first one is made).
    static Choice choose();
};
