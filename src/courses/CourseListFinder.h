#pragma once

#include <QString>

#include <functional>
#include <optional>

struct StudyContext;

// Brings the student's course-selection page into tab page 0 after a login, the way a person finds
// it, whatever the portal looks like: the learning space the platform opened by itself (tab page 1,
// the course table in its own document or in its first frame); otherwise the links of the page tab
// page 0 shows that lead into the learning space or the courses, likeliest first, whatever the
// portal calls them; otherwise the course list address kept from before. The table found in a
// window or a frame of its own is loaded into tab page 0, where the run clicks its links, as the
// automatic run takes it. Nothing is read into the course list: the caller reads what it needs.
class CourseListFinder
{
public:
    // Asked after every wait: false when whoever asked has been called off meanwhile.
    using GoingOn = std::function<bool()>;

    explicit CourseListFinder(const StudyContext &context);
    CourseListFinder(const CourseListFinder &) = delete;
    CourseListFinder &operator=(const CourseListFinder &) = delete;

    // True when tab page 0 shows the course-selection page.
    bool bringToTabPage0(const QString &keptAddress, const GoingOn &goingOn = {});
    // The same after the student was logged in again during a run: the address where the list
    // was a moment ago is tried first, as the session's pages keep their addresses; where it shows
    // no list, tab page 0 goes back to the page the login left it on and the list is found as above.
    bool bringBackToTabPage0(const QString &keptAddress, const GoingOn &goingOn = {});

private:
    // Where a course table is now: nothing when none is shown; an empty address when it is tab
    // page 0's own document; otherwise the address of the document that shows it.
    std::optional<QString> locate() const;
    // Loads what locate found into tab page 0; true when tab page 0 then shows the table.
    bool take(const QString &address, const GoingOn &goingOn);
    bool tabShowsList(int tab) const;
    // Clicks the learning-space link that is candidate `attempt` of tab page 0's page; false when
    // there is no such candidate.
    bool clickCandidate(int attempt) const;
    // Looks for the table now and once more after a wait, for a page that is still loading.
    std::optional<QString> lookTwice(const GoingOn &goingOn);

    const StudyContext &m_context;
};
