#pragma once

#include "TempAppFolder.h"
#include "app/MainWindow.h"
#include "app/Timings.h"
#include "browser/BrowserProfile.h"
#include "store/Dbase.h"
#include "store/PasswordVault.h"
#include "store/Pubdata.h"

#include <memory>

// The main window wired the way the program wires it, on a throw-away program folder and a
// profile that keeps nothing on disk.
struct WindowFixture {
    explicit WindowFixture(bool withDatabase = true, const Timings &timings = Timings::defaults())
        : folder(withDatabase)
        , vault(folder.keyFolder())
        , dbase(folder.path(), vault)
        , profile(QString(), true)
        , window(std::make_unique<Tfrm_main>(timings, profile.profile()))
    {
        window->setModules(&dbase, &pubdata);
    }
    ~WindowFixture() { window.reset(); }

    TempAppFolder folder;
    PasswordVault vault;
    Tdm_Dbase dbase;
    Tdm_Pubdata pubdata;
    BrowserProfile profile;
    std::unique_ptr<Tfrm_main> window;
};

// Waits (in the event loop) until the view has finished loading url.
bool waitForPage(class WebView *view, const QUrl &url, int timeoutMs = 20000);
