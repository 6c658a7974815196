// A widget with something opaque over it is painted one rectangle at a time, each paint with a
// clip of one rectangle, and the window shows the same pixels as when Qt paints it in one go; a
// web view under a panel shows its page around the panel while the page changes.

#include "LocalPages.h"
#include "PageWaits.h"
#include "Pixels.h"
#include "TestMain.h"
#include "browser/BrowserProfile.h"
#include "browser/PaintSplitter.h"
#include "browser/WebView.h"

#include <QFrame>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

// Paints 10-pixel cells of colours that differ from cell to cell; notes each paint's region and the
// clip its painter works under.
class Canvas : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    struct Paint {
        QRegion region;
        QRegion clip;
    };
    QList<Paint> paints;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        paints.append({event->region(), painter.paintEngine()->systemClip()});
        for (int y = 0; y < height(); y += 10) {
            for (int x = 0; x < width(); x += 10)
                painter.fillRect(x, y, 10, 10, QColor((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
        }
    }
};

namespace {

// A window holding a canvas in a container, and a panel beside the container laid over it, as the
// study panel lies over the browser tabs.
struct Window {
    QWidget top;
    QWidget *container = new QWidget(&top);
    Canvas *canvas = new Canvas(container);
    QFrame *panel = new QFrame(&top);

    Window(const QRect &panelAt, bool split)
    {
        top.resize(300, 200);
        container->setGeometry(0, 20, 300, 180);
        canvas->setGeometry(0, 0, 300, 180);
        panel->setGeometry(panelAt);
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, QColor(192, 220, 192));
        panel->setPalette(palette);
        panel->raise();
        if (split)
            new PaintSplitter(container, "Canvas");
    }
};

// The regions of the paints that reach a widget, in their order.
class PaintLog : public QObject
{
public:
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions << static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// Whether each paint of several rectangles came with one paint per rectangle right after it, together
// the same region; holed counts those paints.
bool eachHoledPaintSplit(const QList<QRegion> &regions, int &holed)
{
    for (qsizetype i = 0; i < regions.size(); ++i) {
        const int count = regions[i].rectCount();
        if (count < 2)
            continue;
        ++holed;
        if (i + count >= regions.size())
            return false;
        QRegion parts;
        for (int k = 1; k <= count; ++k) {
            if (regions[i + k].rectCount() != 1)
                return false;
            parts += regions[i + k];
        }
        if (parts != regions[i])
            return false;
        i += count;
    }
    return true;
}

QImage onScreen(QWidget &window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Coloured blocks; the one at the bottom changes colour when asked.
const QString kPage = QStringLiteral(
    "<!DOCTYPE html><html><body style='margin:0;background:#ffffff'>"
    "<div style='position:absolute;left:0;top:0;width:400px;height:120px;background:#c81e28'></div>"
    "<div id=low style='position:absolute;left:0;top:120px;width:400px;height:120px;background:#1e3cc8'></div>"
    "</body></html>");

} // namespace

class TestPaintSplitter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void paintsOneRectangleAtATime_data();
    void paintsOneRectangleAtATime();
    void webViewShowsItsPageAroundAPanel();
};

// The views of a machine without a GPU, whose pictures the window copies.
void TestPaintSplitter::initTestCase()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

void TestPaintSplitter::paintsOneRectangleAtATime_data()
{
    QTest::addColumn<QRect>("panelAt");
    QTest::addColumn<bool>("panelShown");
    QTest::addColumn<int>("paintsOfOneRepaint");
    // Panel coordinates are the window's; the canvas starts 20 pixels down.
    QTest::newRow("panel inside the canvas") << QRect(2, 97, 120, 40) << true << 4;
    QTest::newRow("panel over the canvas's corner") << QRect(-10, 0, 60, 50) << true << 2;
    QTest::newRow("panel hidden") << QRect(2, 97, 120, 40) << false << 1;
    QTest::newRow("panel beside the canvas") << QRect(0, 0, 300, 20) << true << 1;
}

void TestPaintSplitter::paintsOneRectangleAtATime()
{
    QFETCH(QRect, panelAt);
    QFETCH(bool, panelShown);
    QFETCH(int, paintsOfOneRepaint);

    Window split(panelAt, true);
    Window plain(panelAt, false);
    for (Window *window : {&split, &plain}) {
        window->panel->setVisible(panelShown);
        window->top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window->top));
        window->canvas->paints.clear();
        window->canvas->repaint();
    }

    // Qt's own paint: one, under a clip of as many rectangles as the panel leaves.
    QCOMPARE(plain.canvas->paints.size(), 1);
    const QRegion region = plain.canvas->paints.first().region;
    QCOMPARE(region.rectCount(), paintsOfOneRepaint);

    // Split: one paint per rectangle, each under the clip of that one rectangle, together the region.
    QCOMPARE(split.canvas->paints.size(), paintsOfOneRepaint);
    QRegion covered;
    for (const Canvas::Paint &paint : std::as_const(split.canvas->paints)) {
        QCOMPARE(paint.region.rectCount(), 1);
        QCOMPARE(paint.clip.rectCount(), 1);
        QCOMPARE(paint.clip.boundingRect().size(), paint.region.boundingRect().size());
        QVERIFY(!covered.intersects(paint.region));
        covered += paint.region;
    }
    QCOMPARE(covered, region);

    // The same pixels on the screen, the panel's among them.
    const QImage splitPicture = onScreen(split.top);
    QVERIFY(!splitPicture.isNull());
    QCOMPARE(splitPicture, onScreen(plain.top));
    if (panelShown && panelAt.intersects(split.container->geometry()))
        QCOMPARE(QColor(splitPicture.pixel(panelAt.intersected(split.top.rect()).center())), QColor(192, 220, 192));
}

// The web engine's own widget in the view, under a panel: the page shows around it, also after the
// page has changed, and the panel stays; its paints are split.
void TestPaintSplitter::webViewShowsItsPageAroundAPanel()
{
    LocalPages pages;
    pages.set(QStringLiteral("/blocks.html"), kPage);
    const QUrl url = pages.url(QStringLiteral("/blocks.html"));
    BrowserProfile profile(QString(), true);

    QWidget window;
    window.resize(400, 260);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 20, 0, 0);
    auto *view = new WebView(profile.profile(), &window);
    layout->addWidget(view);
    auto *panel = new QFrame(&window);
    panel->setGeometry(2, 97, 200, 82); // over both blocks
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(192, 220, 192));
    panel->setPalette(palette);
    panel->raise();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view->load(url);
    QVERIFY(waitForPage(view, url));

    // Window coordinates: the page starts 20 pixels down.
    auto shows = [&](QColor low) {
        const QImage picture = onScreen(window);
        return nearColour(picture.pixel(300, 60), QColor(0xc8, 0x1e, 0x28)) // red, right of the panel
            && nearColour(picture.pixel(1, 110), QColor(0xc8, 0x1e, 0x28)) // red, left of the panel
            && nearColour(picture.pixel(100, 220), low) // the lower block, below the panel
            && nearColour(picture.pixel(300, 170), low) // the lower block, right of the panel
            && nearColour(picture.pixel(100, 120), QColor(192, 220, 192)); // the panel
    };
    QVERIFY(QTest::qWaitFor([&] { return shows(QColor(0x1e, 0x3c, 0xc8)); }, 15000));

    // The engine's widget that shows the page. A filter installed later runs first: the log sees
    // Qt's paint and then the parts it was split into.
    QWidget *engineWidget = nullptr;
    for (QWidget *child : view->findChildren<QWidget *>()) {
        if (child->inherits("QQuickWidget"))
            engineWidget = child;
    }
    QVERIFY(engineWidget);
    PaintLog log;
    engineWidget->installEventFilter(&log);
    QVERIFY(
        runScript(view, QStringLiteral("document.getElementById('low').style.background = '#e6c814'; 1")).isValid());
    QVERIFY(QTest::qWaitFor([&] { return shows(QColor(0xe6, 0xc8, 0x14)); }, 15000));
    int holed = 0;
    QVERIFY(eachHoledPaintSplit(log.regions, holed));
    QVERIFY(holed > 0);
}

VARNELLE_TEST_MAIN(TestPaintSplitter)
#include "tst_paintsplitter.moc"
