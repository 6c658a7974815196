#pragma once

#include <QIcon>

// The program's icon, for its windows and the tray. Drawn rather than loaded: it needs no file
// beside the executable and stays sharp at every size the desktop asks for.
class ProgramIcon
{
public:
    static QIcon icon();
};
