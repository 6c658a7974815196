/*
 * Holds the one shared, changeable instance, built on first use.
 */
#include "base/Settings.h"

Settings &Settings::instance()
{
    static Settings settings;
    return settings;
}
