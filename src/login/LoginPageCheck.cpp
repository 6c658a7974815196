/*
 * Sorts a page by its login form. onTabPage fetches the document under guardedStep and passes it
 * to ofDocument, which gathers the inputs and looks for the button; classify then decides from
 * those two facts without touching the page.
 */
#include "login/LoginPageCheck.h"

#include "browser/GuardedStep.h"
#include "browser/PageAccess.h"

#include <QStringList>

#include <algorithm>

namespace {

const QStringList kFormFields
    = {QStringLiteral("tbx_UserID"), QStringLiteral("tbx_UserName"), QStringLiteral("tbx_Password")};
const QString kButton = QStringLiteral("btn_Login");

} // namespace

LoginPageCheck::Kind LoginPageCheck::classify(const QList<PageInput> &fillable, bool hasLoginButton)
{
    const bool asksPassword = std::any_of(fillable.cbegin(), fillable.cend(),
        [](const PageInput &input) { return input.type == QStringLiteral("password"); });
    if (!asksPassword)
        return Kind::NotLoginPage;

    QStringList seen;
    for (const PageInput &input : fillable) {
        const auto field = std::find_if(
            kFormFields.cbegin(), kFormFields.cend(), [&](const QString &key) { return input.isCalled(key); });
        // One foreign field settles it: the three known fields plus a captcha input give
        // UnknownForm, button or not.
        if (field == kFormFields.cend())
            return Kind::UnknownForm;
        seen << *field;
    }
    // The loop above rules out extra fields, this one missing ones: a lone tbx_Password passes
    // there and fails here.
    for (const QString &key : kFormFields) {
        if (!seen.contains(key))
            return Kind::UnknownForm;
    }
    return hasLoginButton ? Kind::KnownForm : Kind::UnknownForm;
}

LoginPageCheck::Kind LoginPageCheck::onTabPage(const PageAccess &pages, int i)
{
    Kind kind = Kind::NotLoginPage;
    guardedStep([&] {
        const PageDocument document = pages.TabDocument(i);
        if (!document.isNull())
            kind = ofDocument(pages, document);
    });
    return kind;
}

LoginPageCheck::Kind LoginPageCheck::ofDocument(const PageAccess &pages, const PageDocument &document)
{
    // Not guarded here, so a read error reaches the caller; onTabPage and LoginAnswer::read both
    // call this inside their own guardedStep.
    const QList<PageInput> fillable = pages.LoginFormInputs(document, kFormFields + QStringList {kButton});
    const bool hasButton = !pages.PageElement(document, kButton).isNull();
    return classify(fillable, hasButton);
}
