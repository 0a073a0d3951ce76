#pragma once

#include <QRadioButton>
#include <QString>

// An option button set from a stored flag: "True" chooses it (and so
// clears the others), anything else clears it, which may leave none chosen.
inline void setChosen(QRadioButton* option, bool chosen)
{
    if (chosen) {
        option->setChecked(true);
    } else if (option->isChecked()) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}
