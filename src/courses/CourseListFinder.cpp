/*
 * Searches tab pages 0 and 1, and the first frame of each, for the course table, and loads the
 * address found into tab page 0. Both public methods build on the same steps: locate looks without
 * changing anything, lookTwice repeats it after a wait, clickCandidate follows a link, and take
 * loads and confirms. Page reads run inside guardedStep with the result preset to "not found", so
 * a failed page operation counts as a miss. After each wait the caller's goingOn is asked before
 * any page is touched again.
 */
#include "courses/CourseListFinder.h"

#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"
#include "browser/WaitSeam.h"
#include "courses/CourseRules.h"
#include "study/StudyContext.h"
#include "study/StudyWindow.h"

namespace {

// Ways in tried one after another before the kept address: a portal rarely has more than a
// couple of links that read like one.
constexpr int kMaxCandidates = 3;

bool going(const CourseListFinder::GoingOn &goingOn)
{
    // An empty function, the default argument, means that nobody can call the search off.
    return !goingOn || goingOn();
}

} // namespace

CourseListFinder::CourseListFinder(const StudyContext &context)
    : m_context(context)
{
}

bool CourseListFinder::tabShowsList(int tab) const
{
    bool shown = false;
    guardedStep([&] {
        const PageAccess &pages = m_context.pages;
        const PageDocument document = pages.TabDocument(tab);
        shown = !document.isNull() && CourseRules::isCourseListPage(pages.BodyText(document));
    });
    return shown;
}

std::optional<QString> CourseListFinder::locate() const
{
    // Tab page 0 comes first because a table there needs no loading. For a table in a frame the
    // frame's own address is returned, so that take loads the table itself and not the page around
    // it.
    const PageAccess &pages = m_context.pages;
    if (tabShowsList(0))
        return QString();
    std::optional<QString> found;
    const auto inFrame = [&](int tab) {
        guardedStep([&] {
            const PageBrowser frame = pages.FrameBrowser(tab, 0);
            if (!frame.isNull() && CourseRules::isCourseListPage(pages.BodyText(pages.Document(frame))))
                found = pages.LocationURL(frame);
        });
    };
    // A learning space of frames in tab page 0 itself (a link that did not open a window).
    inFrame(0);
    // Tab page 1 is asked for only once it exists.
    if (found || m_context.window.pageCount() < 2)
        return found;
    if (tabShowsList(1))
        return m_context.window.pageLocation(1);
    inFrame(1);
    return found;
}

bool CourseListFinder::take(const QString &address, const GoingOn &goingOn)
{
    // Empty is locate's answer for a table already in tab page 0, not for a missing address;
    // loading anything here would only lose that page.
    if (address.isEmpty())
        return true;
    StudyWindow &window = m_context.window;
    window.setActivePage(0);
    window.navigatePage(0, address);
    // A slow page gets a second look before it counts as not shown.
    for (int look = 0; look < 2; ++look) {
        m_context.wait.wait(m_context.timings.courseReadWait, WaitPoint::FinderListLook);
        if (!going(goingOn))
            return false;
        if (tabShowsList(0))
            return true;
    }
    return false;
}

std::optional<QString> CourseListFinder::lookTwice(const GoingOn &goingOn)
{
    if (const std::optional<QString> found = locate())
        return found;
    m_context.wait.wait(m_context.timings.courseLinkWait, WaitPoint::FinderSecondLook);
    if (!going(goingOn))
        return std::nullopt;
    return locate();
}

bool CourseListFinder::clickCandidate(int attempt) const
{
    bool clicked = false;
    guardedStep([&] {
        const PageAccess &pages = m_context.pages;
        const PageDocument page = pages.TabDocument(0);
        // Ranked afresh on each call, since tab page 0 may have been loaded again. With candidates
        // {7, 2}, attempt 0 clicks link 7, attempt 1 link 2, and attempt 2 returns false.
        const QList<int> candidates = CourseRules::learningSpaceLinks(pages.LinkLabels(page));
        if (attempt >= candidates.size())
            return;
        pages.ClickElement(pages.LinkAt(page, candidates[attempt]));
        // Set after the click, so a click that fails also returns false and ends the caller's loop
        // over the candidates.
        clicked = true;
    });
    return clicked;
}

bool CourseListFinder::bringToTabPage0(const QString &keptAddress, const GoingOn &goingOn)
{
    StudyWindow &window = m_context.window;
    // The learning space may be opening by itself still, in the seconds after the login.
    if (const std::optional<QString> found = lookTwice(goingOn))
        return take(*found, goingOn);
    // Nothing found and called off look the same in lookTwice's result; asking again tells them
    // apart.
    if (!going(goingOn))
        return false;

    // The student's own page, to come back to after a link that led elsewhere.
    const QString ownPage = window.pageLocation(0);
    for (int attempt = 0; attempt < kMaxCandidates; ++attempt) {
        // A link that opened its own window leaves tab page 0 where it was, and then no reload or
        // wait is needed.
        if (attempt > 0 && window.pageLocation(0) != ownPage) {
            window.navigatePage(0, ownPage);
            m_context.wait.wait(m_context.timings.courseOpenWait, WaitPoint::FinderOwnPage);
            if (!going(goingOn))
                return false;
        }
        if (!clickCandidate(attempt))
            break;
        m_context.wait.wait(m_context.timings.courseLinkWait, WaitPoint::FinderCandidateClicked);
        if (!going(goingOn))
            return false;
        if (const std::optional<QString> found = lookTwice(goingOn))
            return take(*found, goingOn);
        if (!going(goingOn))
            return false;
    }

    if (keptAddress.isEmpty())
        return false;
    window.setActivePage(0);
    window.navigatePage(0, keptAddress);
    m_context.wait.wait(m_context.timings.courseOpenWait, WaitPoint::FinderKeptAddress);
    return going(goingOn) && tabShowsList(0);
}

bool CourseListFinder::bringBackToTabPage0(const QString &keptAddress, const GoingOn &goingOn)
{
    // take would report success for an empty address without looking at the page.
    if (!keptAddress.isEmpty()) {
        StudyWindow &window = m_context.window;
        const QString ownPage = window.pageLocation(0);
        if (take(keptAddress, goingOn))
            return true;
        if (!going(goingOn))
            return false;
        // The candidate links are read from whatever tab page 0 shows, so the search below needs
        // the student's own page back.
        window.navigatePage(0, ownPage);
        m_context.wait.wait(m_context.timings.courseOpenWait, WaitPoint::FinderOwnPage);
        if (!going(goingOn))
            return false;
    }
    return bringToTabPage0(keptAddress, goingOn);
}
