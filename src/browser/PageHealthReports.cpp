/*
 * Holds the one shared reports object, created on first use.
 */
#include "browser/PageHealthReports.h"

PageHealthReports &PageHealthReports::instance()
{
    static PageHealthReports reports;
    return reports;
}
