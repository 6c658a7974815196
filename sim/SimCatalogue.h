#pragma once

#include "SimCourse.h"

#include <QList>

struct SimOptions;

// Makes the courses every student is enrolled in. The seed alone decides the names, the chapter
// lengths within the spread and which courses start out finished, so a run can be repeated.
class SimCatalogue
{
public:
    static QList<SimCourse> build(const SimOptions &options);
};
