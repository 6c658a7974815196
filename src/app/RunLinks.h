#pragma once

class CourseRun;
class KeepAlive;
class RunRelogin;

// How the course run is joined to parts of other layers that it works with, written once: the
// automation's root joins them so, and so do the tests that build the run with some of them.
namespace RunLinks {

// The run holds the keep-alive's save off while it sets a course up.
void holdSavingDuringSetUp(CourseRun &run, KeepAlive &keepAlive);
// The run logs the one-click student in again when the platform has ended the session, and the
// re-login learns of every course table the run read.
void reloginOnSessionEnd(CourseRun &run, RunRelogin &relogin);

} // namespace RunLinks
