#pragma once

#include "SimCourse.h"
#include "SimStudentAccount.h"

#include <QList>

// A student with the courses they are enrolled in and their progress.
struct SimStudent {
    SimStudentAccount account;
    QList<SimCourse> courses;
};
