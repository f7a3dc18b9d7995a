/*
 * Checks that, once platform::describeWindowsAsFrames has run, the accessibility interface Qt
 * returns for a widget reports the expected role for each kind of widget and names a window by its
 * caption. Accessibility is switched on once in initTestCase, before any widget exists. Each data
 * row supplies a factory that builds the widget, with or without an owner widget.
 */
#include "WindowAccessibility.h"

#include <QAccessible>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

// Made directly on QWidget, as the programs' main window and reminder are.
class PlainWindow : public QWidget {
    Q_OBJECT

public:
    // Forwards parent and flags so a row can make it a top-level window with an owner or a child
    // inside one.
    explicit PlainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {}) : QWidget(parent, flags) {}
};

// An unchanged QDialog subclass, for the row that expects a Dialog role from a class other than
// QDialog itself.
class OwnDialog : public QDialog {
    Q_OBJECT
};

using Make = std::function<QWidget*(QWidget* owner)>;

} // namespace

// Registered so factories and roles can travel in QTest data columns.
Q_DECLARE_METATYPE(Make)
Q_DECLARE_METATYPE(QAccessible::Role)

class TestWindowAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // As under a screen reader: the windows are asked for while they are made and shown.
        QAccessible::setActive(true);
        // Must run before any widget is made, so every widget in the later tests is described
        // through it.
        platform::describeWindowsAsFrames();
    }

    void describesEachKindOfWidget_data() {
        QTest::addColumn<Make>("make");
        QTest::addColumn<QAccessible::Role>("role");
        // Only PlainWindow shown as a top-level window, owned or not, expects Window; the same
        // class as a child and a bare QWidget expect Client.
        QTest::newRow("plain window") << Make([](QWidget*) { return new PlainWindow; }) << QAccessible::Window;
        QTest::newRow("plain window with an owner")
            << Make([](QWidget* owner) { return new PlainWindow(owner, Qt::Window | Qt::WindowStaysOnTopHint); })
            << QAccessible::Window;
        QTest::newRow("plain class inside a window")
            << Make([](QWidget* owner) { return new PlainWindow(owner); }) << QAccessible::Client;
        QTest::newRow("dialog") << Make([](QWidget* owner) { return new QDialog(owner); }) << QAccessible::Dialog;
        QTest::newRow("own dialog class") << Make([](QWidget*) { return new OwnDialog; }) << QAccessible::Dialog;
        QTest::newRow("menu") << Make([](QWidget* owner) { return new QMenu(owner); }) << QAccessible::PopupMenu;
        QTest::newRow("bare QWidget window") << Make([](QWidget*) { return new QWidget; }) << QAccessible::Client;
    }

    void describesEachKindOfWidget() {
        QFETCH(Make, make);
        QFETCH(QAccessible::Role, role);
        // The owner is shown first so owned windows get a visible parent.
        QWidget owner;
        owner.show();
        QWidget* widget = make(&owner);
        // A widget built without a parent is deleted through this pointer at the end of the test;
        // one with a parent is deleted along with the owner.
        const std::unique_ptr<QWidget> unowned(widget->parentWidget() == nullptr ? widget : nullptr);
        widget->setWindowTitle(QStringLiteral("Окно"));
        widget->show();
        QAccessibleInterface* description = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(description != nullptr);
        QCOMPARE(description->role(), role);
    }

    // A screen reader announces the frame by the caption the window shows.
    void frameIsNamedByTheCaption() {
        PlainWindow window;
        window.setWindowTitle(QStringLiteral("Информация о днях рождения"));
        window.show();
        QAccessibleInterface* description = QAccessible::queryAccessibleInterface(&window);
        QCOMPARE(description->text(QAccessible::Name), QStringLiteral("Информация о днях рождения"));
    }
};

// QTEST_MAIN creates a full QApplication, which widgets require.
QTEST_MAIN(TestWindowAccessibility)
#include "tst_WindowAccessibility.moc"
