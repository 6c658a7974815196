#pragma once

#include <QEventLoop>
#include <QList>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>

// A browser page for the simulated platform's tests: keeps the windows the page opens (as the
// program's tab 1 would), records the page's message boxes instead of showing them, and collects
// script errors so a test can insist there were none.
class SimTestPage : public QWebEnginePage
{
public:
    explicit SimTestPage(QWebEngineProfile *profile, QObject *parent = nullptr)
        : QWebEnginePage(profile, parent)
    {
    }

    QList<SimTestPage *> windows;
    QStringList alerts;
    QStringList confirms;
    QStringList scriptErrors;
    bool confirmAnswer = true; // what every confirmation box is answered

    bool loadAndWait(const QUrl &url, int timeoutMs = 20000)
    {
        QSignalSpy finished(this, &QWebEnginePage::loadFinished);
        load(url);
        return finished.wait(timeoutMs) && finished.last().value(0).toBool();
    }

    // Runs a script in the page and waits for its result.
    QVariant js(const QString &script, int timeoutMs = 10000)
    {
        // The answer may come after the time limit, when this frame is gone: share what it fills.
        struct Answer {
            QVariant value;
            QPointer<QEventLoop> loop;
        };
        auto answer = std::make_shared<Answer>();
        QEventLoop loop;
        answer->loop = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        runJavaScript(script, [answer](const QVariant &value) {
            answer->value = value;
            if (answer->loop)
                answer->loop->quit();
        });
        loop.exec();
        return answer->value;
    }

protected:
    QWebEnginePage *createWindow(WebWindowType) override
    {
        auto *page = new SimTestPage(profile(), this);
        windows.append(page);
        return page;
    }

    void javaScriptAlert(const QUrl &, const QString &msg) override { alerts.append(msg); }

    bool javaScriptConfirm(const QUrl &, const QString &msg) override
    {
        confirms.append(msg);
        return confirmAnswer;
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int line, const QString &source) override
    {
        if (level == ErrorMessageLevel)
            scriptErrors.append(source + u':' + QString::number(line) + u' ' + message);
    }
};
