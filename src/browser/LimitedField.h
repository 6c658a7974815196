#pragma once

#include <QString>

class QLineEdit;

// The length limit of a line field in the program's dialogs. QLineEdit's own limit cuts whatever is
// put in beyond it, typed or shown from the store, and says nothing, so that a stored value could
// come back shortened from a dialog that was merely opened and confirmed. A limited field takes
// any text in full instead; the limit is checked where the text is about to be stored, and a text
// over it is refused with a sentence that names the field.
class LimitedField
{
public:
    // field keeps its whole text from now on; limit is what may be stored from it.
    static void limit(QLineEdit *field, int limit);
    // The limit given to field; 0 when it has none.
    static int limitOf(const QLineEdit *field);
    // Empty when value, the text as it would be stored from field, fits its limit; otherwise why
    // it is refused, naming the field by label.
    static QString problem(const QLineEdit *field, const QString &label, const QString &value);
};
