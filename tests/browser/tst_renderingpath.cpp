// How the web views are drawn: without a GPU's OpenGL they use Qt Quick's software renderer, the
// choice is in force for the views the program makes, and a page still reaches the view's pixels.

#include "LocalPages.h"
#include "PageWaits.h"
#include "Pixels.h"
#include "TestMain.h"
#include "browser/BrowserProfile.h"
#include "browser/RenderingPath.h"
#include "browser/WebView.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <memory>

Q_DECLARE_METATYPE(RenderingPath::Choice)

namespace {

// The Qt Quick backends that draw this process's web views, as they run.
QList<QSGRendererInterface::GraphicsApi> graphicsApisInUse()
{
    QList<QSGRendererInterface::GraphicsApi> apis;
    for (QWindow *window : QGuiApplication::allWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && quick->rendererInterface() && !apis.contains(quick->rendererInterface()->graphicsApi()))
            apis << quick->rendererInterface()->graphicsApi();
    }
    return apis;
}

// Three coloured blocks on white and a line of large black text below them (page pixels).
const QString kPage = QStringLiteral(
    "<!DOCTYPE html><html><body style='margin:0;background:#ffffff'>"
    "<div style='position:absolute;left:0;top:0;width:160px;height:100px;background:#c81e28'></div>"
    "<div style='position:absolute;left:160px;top:0;width:160px;height:100px;background:#1e8c32'></div>"
    "<div style='position:absolute;left:0;top:100px;width:320px;height:100px;background:#1e3cc8'></div>"
    "<div style='position:absolute;left:20px;top:220px;font:bold 48px sans-serif;color:#000000'>学习 Study</div>"
    "</body></html>");

struct Probe {
    const char *where;
    QPoint at;
    QColor colour;
};
const Probe kProbes[] = {
    {"red block", {80, 50}, QColor(0xc8, 0x1e, 0x28)},
    {"green block", {240, 50}, QColor(0x1e, 0x8c, 0x32)},
    {"blue block", {160, 150}, QColor(0x1e, 0x3c, 0xc8)},
    {"page right of the blocks", {370, 50}, QColor(Qt::white)},
    {"page below the text", {200, 310}, QColor(Qt::white)},
};
const QRect kTextBox(20, 220, 340, 70);

// What differs from the page in the view's picture; empty when it shows the page.
QStringList differences(const QImage &picture)
{
    QStringList found;
    if (picture.isNull())
        return {QStringLiteral("no picture")};
    const qreal ratio = picture.devicePixelRatio();
    auto pixel = [&](QPoint p) { return picture.pixel(QPoint(qRound(p.x() * ratio), qRound(p.y() * ratio))); };
    for (const Probe &probe : kProbes) {
        const QRgb seen = pixel(probe.at);
        if (!nearColour(seen, probe.colour))
            found << QStringLiteral("%1: %2 instead of %3")
                         .arg(QLatin1String(probe.where), QColor(seen).name(), probe.colour.name());
    }
    // Glyphs: dark pixels in the text's box, with white between them.
    int dark = 0;
    int light = 0;
    for (int y = kTextBox.top(); y <= kTextBox.bottom(); ++y) {
        for (int x = kTextBox.left(); x <= kTextBox.right(); ++x) {
            const int grey = qGray(pixel(QPoint(x, y)));
            dark += grey < 80 ? 1 : 0;
            light += grey > 200 ? 1 : 0;
        }
    }
    const int area = kTextBox.width() * kTextBox.height();
    if (dark < area / 20 || light < area / 3)
        found << QStringLiteral("text box: %1 dark and %2 light pixels of %3").arg(dark).arg(light).arg(area);
    return found;
}

} // namespace

class TestRenderingPath : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choiceForRenderer_data();
    void choiceForRenderer();
    void chosenAtTheStart();
    void pageReachesThePixelsOnTheChosenPath();
};

void TestRenderingPath::choiceForRenderer_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<RenderingPath::Choice>("choice");
    using C = RenderingPath::Choice;
    const struct {
        const char *renderer;
        C choice;
    } rows[] = {
        {"", C::Software}, // no context at all
        {"llvmpipe (LLVM 15.0.6, 256 bits)", C::Software},
        {"Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", C::Software},
        {"softpipe", C::Software},
        {"Gallium 0.4 on softpipe", C::Software},
        {"Software Rasterizer", C::Software},
        {"Google SwiftShader", C::Software},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver-5.0.0)",
            C::Software},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", C::Software},
        {"virgl (LLVMPIPE (LLVM 15.0.6, 256 bits))", C::Software},
        {"D3D12 (Microsoft Basic Render Driver)", C::Software},
        // GPUs, among them names that mention LLVM (Mesa's compiler) without being llvmpipe.
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", C::Hardware},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", C::Hardware},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", C::Hardware},
        {"SVGA3D; build: RELEASE; LLVM;", C::Hardware},
        {"virgl (NVIDIA GeForce RTX 3060/PCIe/SSE2)", C::Hardware},
        {"D3D12 (NVIDIA GeForce RTX 3060)", C::Hardware},
        {"V3D 4.2", C::Hardware},
    };
    for (const auto &row : rows)
        QTest::newRow(*row.renderer ? row.renderer : "no renderer") << QString::fromLatin1(row.renderer) << row.choice;
}

void TestRenderingPath::choiceForRenderer()
{
    QFETCH(QString, renderer);
    QFETCH(RenderingPath::Choice, choice);
    QCOMPARE(RenderingPath::choiceFor(renderer), choice);
    QCOMPARE(
        RenderingPath::isSoftwareRenderer(renderer), !renderer.isEmpty() && choice == RenderingPath::Choice::Software);
}

// The program's start (here the test's main) has told Qt Quick before any view exists. Asked of
// the setting, not of a running view: without any OpenGL Qt Quick falls back to software by
// itself, which would hide a start that never chose.
void TestRenderingPath::chosenAtTheStart()
{
    const bool software = RenderingPath::choiceFor(RenderingPath::openGLRenderer()) == RenderingPath::Choice::Software;
    QCOMPARE(QQuickWindow::sceneGraphBackend() == QLatin1String("software"), software);
}

// The views made after the start run on the choice and show the page.
void TestRenderingPath::pageReachesThePixelsOnTheChosenPath()
{
    const QString renderer = RenderingPath::openGLRenderer();
    const bool software = RenderingPath::choiceFor(renderer) == RenderingPath::Choice::Software;
    qInfo("OpenGL renderer here: %s", renderer.isEmpty() ? "none" : qPrintable(renderer));

    LocalPages pages;
    pages.set(QStringLiteral("/blocks.html"), kPage);
    const QUrl url = pages.url(QStringLiteral("/blocks.html"));
    BrowserProfile profile(QString(), true);
    auto view = std::make_unique<WebView>(profile.profile());
    view->resize(400, 320);
    view->show();
    view->load(url);
    QVERIFY(waitForPage(view.get(), url));

    // The engine delivers the first picture some frames after the load has finished.
    QStringList problems;
    const bool shown = QTest::qWaitFor(
        [&] {
            problems = differences(view->grab().toImage());
            return problems.isEmpty();
        },
        15000);
    QVERIFY2(shown, qPrintable(problems.join(QStringLiteral("; "))));

    const QList<QSGRendererInterface::GraphicsApi> apis = graphicsApisInUse();
    QVERIFY(!apis.isEmpty());
    for (QSGRendererInterface::GraphicsApi api : apis)
        QCOMPARE(api == QSGRendererInterface::Software, software);
}

VARNELLE_TEST_MAIN(TestRenderingPath)
#include "tst_renderingpath.moc"
