#include "login/CurrentStudentReader.h"

#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"

namespace {
const QString kNameElement = QStringLiteral("lblPersonName");
}

CurrentStudentReader::CurrentStudentReader(const PageAccess &pages)
    : m_pages(pages)
{
}

std::optional<QString> CurrentStudentReader::readName() const
{
    std::optional<QString> name;
    guardedStep([&] {
        const PageDocument doc = m_pages.TabDocument(0);
        if (doc.isNull())
            return;
        // ElementText raises on a missing element: that is the "no student" answer too.
        name = m_pages.ElementText(m_pages.PageElement(doc, kNameElement));
    });
    return name;
}
