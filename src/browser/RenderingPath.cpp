#include "browser/RenderingPath.h"

#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

// Says which path was taken and why; quiet unless asked for (varnelle.rendering.info=true).
Q_LOGGING_CATEGORY(lcRendering, "varnelle.rendering", QtWarningMsg)

bool RenderingPath::isSoftwareRenderer(const QString &renderer)
{
    // Mesa's llvmpipe and softpipe (also under zink or virgl, whose names carry the driver below
    // them), its old classic rasterizer, Google's SwiftShader, Microsoft's WARP under WSL.
    static const char *const software[] = {"llvmpipe", "softpipe", "software rasterizer", "swiftshader",
                                           "basic render driver"};
    for (const char *name : software) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

RenderingPath::Choice RenderingPath::choiceFor(const QString &renderer)
{
    return renderer.isEmpty() || isSoftwareRenderer(renderer) ? Choice::Software : Choice::Hardware;
}

QString RenderingPath::openGLRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = name ? QString::fromLatin1(name).trimmed() : QString();
    context.doneCurrent();
    return renderer;
}

RenderingPath::Choice RenderingPath::choose()
{
    const QString renderer = openGLRenderer();
    const Choice choice = choiceFor(renderer);
    if (choice == Choice::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qCInfo(lcRendering).noquote() << "web views drawn by"
                                  << (choice == Choice::Software ? "Qt Quick's software renderer" : "OpenGL")
                                  << "- OpenGL renderer:"
                                  << (renderer.isEmpty() ? QStringLiteral("none available") : renderer);
    return choice;
}
