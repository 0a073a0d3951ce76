#include "ui/ComboNames.h"

#include <QComboBox>
#include <QLineEdit>

void nameComboBoxes(QWidget* window)
{
    for (QComboBox* box : window->findChildren<QComboBox*>()) {
        const QString name = box->accessibleName();
        if (name.isEmpty())
            continue;
        if (box->accessibleDescription().isEmpty())
            box->setAccessibleDescription(name);
        if (QLineEdit* field = box->lineEdit())
            field->setAccessibleName(name);
    }
}
