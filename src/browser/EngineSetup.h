#pragma once

// Settings the browser engine needs before the first QApplication exists: unthrottled background
// pages (the player keeps studying while its tab is hidden or the window sits in the tray), shared
// GL contexts for the web views, and Qt's own event dispatcher, under which the page-access
// layer's nested waits get the engine's answers.
namespace EngineSetup {
void prepareProcess();
// Undoes what only the engine's start needed in the environment, so that programs started later
// (the help document's viewer) inherit the user's own settings, and chooses how the web views are
// drawn (RenderingPath). Call right after the application object exists, before any web view.
void applicationCreated();
}
