#include "WindowAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace platform {
namespace {

// Only a class made directly on QWidget: any other class already has its own description. Qt asks with
// each class name of the object's chain in turn; answering at the first keeps the question to one.
QAccessibleInterface* windowAsFrame(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || widget->windowType() != Qt::Window ||
        widget->metaObject()->superClass() != &QWidget::staticMetaObject ||
        className != QLatin1String(widget->metaObject()->className())) {
        return nullptr;
    }
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void describeWindowsAsFrames() {
    QAccessible::installFactory(windowAsFrame);
}

} // namespace platform
