#pragma once

class QWidget;

// Qt on Linux gives a screen reader the chosen entry of a drop-down list as
// its name, and nothing for the text field inside an editable one. The
// list's own name, set in the form, is handed on to both: to the field as
// its name and to the list as its description.
void nameComboBoxes(QWidget* window);
