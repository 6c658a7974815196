#pragma once

#include <QWidget>

class QTextBrowser;

// "如何使用" in a window of the program's own: the guide's HTML form, shown on any desktop whether
// or not it has an office program or a browser. One window: asked again, it comes to the front.
class GuideWindow : public QWidget
{
    Q_OBJECT
public:
    explicit GuideWindow(QWidget *parent = nullptr);

    // Reads the guide from this file; false (and nothing shown) when it cannot be read.
    bool showGuide(const QString &htmlFile);
    QString guideTitle() const;

private:
    QTextBrowser *m_text;
};
