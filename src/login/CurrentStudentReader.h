#pragma once

#include <QString>

#include <optional>

class PageAccess;

// Reads who is logged in on the platform: the text of lblPersonName on tab page 0, whichever tab
// page is in front. The platform shows that element on every page of a logged-in student.
class CurrentStudentReader
{
public:
    explicit CurrentStudentReader(const PageAccess &pages);

    // The name exactly as the page gives it, blanks included; nullopt when tab page 0 has no
    // document, the element is missing or reading it fails.
    std::optional<QString> readName() const;

private:
    const PageAccess &m_pages;
};
