#include "login/LoginAnswer.h"

#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"
#include "login/LoginPageCheck.h"

#include <QStringList>

namespace {

const QString kNameElement = QStringLiteral("lblPersonName");
// The labels in which the platform's pages put what went wrong, the login page's own first.
const QStringList kReasonElements = {QStringLiteral("lblMessage"), QStringLiteral("lblError")};

} // namespace

LoginAnswer LoginAnswer::read(const PageAccess &pages, const PageDocument &sentFrom)
{
    LoginAnswer answer;
    // A page that goes while it is read is on its way to the answer: nothing is known yet.
    guardedStep([&] {
        const PageDocument document = pages.TabDocument(0);
        if (document.isNull() || (!sentFrom.isNull() && document == sentFrom))
            return;
        if (!pages.PageElement(document, kNameElement).isNull()) {
            answer.m_kind = Kind::Accepted;
            return;
        }
        for (const QString &id : kReasonElements) {
            const PageElementRef label = pages.PageElement(document, id);
            if (!label.isNull())
                answer.m_reason = pages.ElementText(label).trimmed();
            if (!answer.m_reason.isEmpty())
                break;
        }
        answer.m_formShown = LoginPageCheck::ofDocument(pages, document) != LoginPageCheck::Kind::NotLoginPage;
        answer.m_kind = answer.m_formShown || !answer.m_reason.isEmpty() ? Kind::Refused : Kind::Unclear;
    });
    if (answer.m_kind == Kind::Pending) {
        answer.m_reason.clear();
        answer.m_formShown = false;
    }
    return answer;
}
