/*
 * Keeps the accessible role for each window class name. On first use it installs a factory that
 * builds a QAccessibleWidget with that role for the top-level widgets of a registered class.
 */
#include "ui/WindowRole.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QWidget>

namespace {

QHash<QString, QAccessible::Role>& roles()
{
    static QHash<QString, QAccessible::Role> byClass;
    return byClass;
}

QAccessibleInterface* windowAccessible(const QString& className, QObject* object)
{
    const auto role = roles().constFind(className);
    if (role == roles().constEnd() || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Child widgets of a registered class get nullptr here.
    return widget->isWindow() ? new QAccessibleWidget(widget, *role) : nullptr;
}

} // namespace

void announceWindowAs(const QWidget* window, QAccessible::Role role)
{
    // The static initialiser runs once, so the factory is installed only on the first call.
    static const bool installed = [] {
        QAccessible::installFactory(windowAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    // The role is keyed by class name, so every window of that class shares it, and a later call
    // for the same class replaces it.
    roles().insert(QString::fromLatin1(window->metaObject()->className()), role);
}
