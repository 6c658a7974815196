#pragma once

#include "browser/PageDocument.h"

#include <QString>

class PageAccess;

// What the platform answered a submitted login with, as tab page 0 shows it. A student it took in
// is named in lblPersonName. A login it turns down comes back either as its login page again (the
// record did not fit) or as a page of its own that gives the reason and offers no form (a busy
// platform); the reason stands in one of the labels its pages report errors in.
class LoginAnswer
{
public:
    enum class Kind {
        Accepted, // the page names a student
        Refused, // a login page again, or a page that gives a reason and names no student
        Pending, // still the page the form was sent from, or no page at all: no answer yet
        Unclear, // another page that tells neither
    };

    // sentFrom is the document the form was submitted from; without one, a login page is taken
    // for the platform's answer whichever document it is.
    static LoginAnswer read(const PageAccess &pages, const PageDocument &sentFrom = {});

    Kind kind() const { return m_kind; }
    bool refused() const { return m_kind == Kind::Refused; }
    // The platform's own words, trimmed; empty when the page gives none.
    const QString &reason() const { return m_reason; }
    // The page asks for the login again: a login form, whether or not the program knows it.
    bool formShown() const { return m_formShown; }

private:
    Kind m_kind = Kind::Pending;
    QString m_reason;
    bool m_formShown = false;
};
