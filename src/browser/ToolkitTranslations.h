#pragma once

// The toolkit's and the engine's own words in the program's language, Simplified Chinese: the
// buttons of standard boxes, the folder chooser, the context menu of every text field and of the
// pages, from the system's translation folder (Debian's qt6-translations-l10n). The program's own
// texts are Chinese already and stay as it gives them; without the package the toolkit speaks
// English and nothing else changes.
namespace ToolkitTranslations {
// Sets the default locale to Simplified Chinese and installs the translations found; answers how
// many of the two catalogues (the toolkit's, the engine's) were found.
int install();
} // namespace ToolkitTranslations
