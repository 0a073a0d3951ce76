#pragma once

#include <QAccessible>

class QWidget;

// A window of ours built on a plain QWidget is told to a screen reader as
// a "filler", and a reader may not say it when it opens. Each such window
// says here what it is (a dialog, an alert), first thing in its
// constructor, before anything asks for its accessible object.
void announceWindowAs(const QWidget* window, QAccessible::Role role);
