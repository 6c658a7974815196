#pragma once

#include <QString>

#include <functional>

class QUrl;

class QWidget;

// The user's guide that ships in sysfiles beside the executable (or, installed, in the program's
// data folder): its HTML form, shown in a window of the program's own (GuideWindow) on any
// desktop; where that form is missing, the Word document, handed to whatever the desktop opens such
// documents with; where neither can be shown, a message says where the guide is.
class HelpDocument
{
public:
    enum class Shown {
        InWindow, // the HTML guide in the program's window
        ByDesktop, // the Word document handed to the desktop
        NotShown, // the message said where the guide is (or should be)
    };

    // appFolder ends with a separator. The guide beside the executable when it is there, else the
    // installed one: the Word document, and its HTML form.
    static QString path(const QString &appFolder);
    static QString htmlPath(const QString &appFolder);
    // Whether the desktop took a document to show; the desktop's own answer when empty.
    using Desktop = std::function<bool(const QUrl &)>;
    // Shows the guide; parent owns the guide's window and the message.
    static Shown open(const QString &appFolder, QWidget *parent = nullptr, const Desktop &desktop = {});
};
