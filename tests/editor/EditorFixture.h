/*
 * Test scaffolding for the contact editor. FakeHost records each save callback and copies the
 * editor's values and photo at that moment. FakeImporter answers the picture dialog and the import
 * with values the test sets. EditorFixture builds a temporary program folder holding the contact
 * file and a Photos folder, constructs the editor over it with the fixture's message service,
 * launcher and importer, and then attaches a host that holds a reference back to the editor. Free
 * helpers type text key by key and build plain images, and an equality operator lets whole
 * ContactValues be compared.
 */
#pragma once

#include "FakeLauncher.h"
#include "FakeMessageService.h"
#include <ContactEditor.h>

#include <FakeMessageService.h>
#include <Launcher.h>
#include <ProgramFolder.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <stdexcept>

namespace editortest {

// Stands in for the main window: records what the save handler asked for and what the editor held then.
class FakeHost : public editor::EditorHost {
public:
    // Holds a reference, so the editor must outlive this host; EditorFixture declares form before
    // host, so host is destroyed first.
    explicit FakeHost(const editor::ContactEditor& form) : form_(form) {}

    // Logs the queried name behind a prefix, so a test can check both that the check ran and which
    // name it got; the answer is whatever duplicate holds.
    bool isDuplicateName(const QString& fio) override {
        calls.append(QStringLiteral("isDuplicateName:") + fio);
        return duplicate;
    }
    void addContact() override { store(QStringLiteral("addContact")); }
    void updateContact() override { store(QStringLiteral("updateContact")); }

    QStringList calls;
    bool duplicate = false;
    QString failure; // when set, addContact and updateContact raise it
    store::ContactValues storedValues;
    std::optional<picture::Picture> storedPicture;

private:
    // Records the call and copies what the editor holds before throwing, so a test of a failing
    // store still sees the values and photo at the time of the call.
    void store(const QString& name) {
        calls.append(name);
        storedValues = form_.contactValues();
        storedPicture = form_.photo();
        if (!failure.isEmpty()) {
            throw std::runtime_error(failure.toStdString());
        }
    }
    const editor::ContactEditor& form_;
};

// The picture dialog and the import pipeline, answered by the test.
class FakeImporter : public picture::PhotoImporter {
public:
    // Counts every dialog and returns the preset list unchanged; an empty list plays a cancelled
    // dialog.
    QStringList choosePictureFiles(QWidget*) override {
        ++dialogsShown;
        return chosen;
    }
    // The path is logged before failure runs, so a failed import is still recorded; when failure
    // throws, result is never returned.
    QImage importPhoto(const QString& path) override {
        imported.append(path);
        if (failure) {
            failure();
        }
        return result;
    }

    QStringList chosen;
    QImage result;
    // Empty by default; a test sets it to throw the exception the import should raise.
    std::function<void()> failure;
    int dialogsShown = 0;
    QStringList imported;
};

// Types text key by key as a keyboard would, any script (QTest::keyClicks takes Latin-1 only).
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar ch : text) {
        // For Latin letters Qt::Key values equal the upper-case character code, so upper-casing
        // gives the right key; other characters use their upper-case code point as the key, and
        // the character itself travels as the event text.
        const auto key = static_cast<Qt::Key>(ch.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(ch), Qt::NoModifier);
    }
}

inline QImage filledImage(int width, int height, QColor colour) {
    // Format_RGB32 has no alpha channel, so the fill is one opaque colour and pixels can be
    // compared exactly.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A program folder with "Base.dat" and "Photos", the editor on it and the fakes around it.
struct EditorFixture {
    EditorFixture() {
        // Creates an empty contact file at the path contacts::basePath derives from the folder;
        // the save tests remove it, or the Photos folder, to reach the matching messages.
        QFile base(QString::fromStdString(contacts::basePath(folderPath())));
        base.open(QIODevice::WriteOnly);
        QDir(dir.path()).mkdir(QStringLiteral("Photos"));
        // The folder must exist first; the host is created from the editor and only then attached,
        // because FakeHost needs the editor when it is constructed.
        form = std::make_unique<editor::ContactEditor>(folderPath(), messages, launcher, &importer);
        host = std::make_unique<FakeHost>(*form);
        form->setHost(host.get());
    }

    // Ends with a slash, and this same string is handed both to basePath and to the editor.
    std::string folderPath() const { return dir.path().toStdString() + "/"; }

    void open(const QString& caption) {
        form->setWindowTitle(caption);
        form->show();
        // QVERIFY records a failure and returns from this helper only, not from the calling test.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    // Throws instead of returning null, so a missing or renamed object name fails the test at once
    // rather than crashing on a null widget; T defaults to QWidget for clicks and typing.
    template <typename T = QWidget> T* find(const char* name) const {
        T* widget = form->findChild<T*>(QString::fromLatin1(name));
        if (!widget) {
            throw std::logic_error(std::string("no control ") + name);
        }
        return widget;
    }

    void click(const char* name) { QTest::mouseClick(find(name), Qt::LeftButton); }

    // Only the texts, in the order shown, so a test can compare the whole list of messages in one
    // QCOMPARE.
    QStringList shownTexts() const {
        QStringList texts;
        for (const auto& box : messages.shown) {
            texts.append(box.text);
        }
        return texts;
    }

    // Declared first, so it is destroyed last, after the editor and the host, and its contents go
    // with it.
    QTemporaryDir dir;
    platform::FakeMessageService messages;
    platform::FakeLauncher launcher;
    FakeImporter importer;
    std::unique_ptr<editor::ContactEditor> form;
    std::unique_ptr<FakeHost> host;
};

// Every text field and a fixed birth date are filled; keptDataRojd keeps its default.
inline store::ContactValues sampleValues() {
    store::ContactValues values;
    values.fio = QStringLiteral("Иванов Иван");
    values.tel1 = QStringLiteral("111");
    values.tel2 = QStringLiteral("222");
    values.tel3 = QStringLiteral("333");
    values.mail1 = QStringLiteral("ivan@mail.ru");
    values.mail2 = QStringLiteral("second@mail.ru");
    values.mail3 = QStringLiteral("third@mail.ru");
    values.adrLines = {QStringLiteral("Москва"), QStringLiteral("ул. Ленина, 1")};
    values.dataRojd = QDate(1980, 5, 17);
    return values;
}

} // namespace editortest

namespace store {

// Compares every field, keptDataRojd included, so QCOMPARE works on whole value sets; it lives in
// namespace store so argument-dependent lookup finds it.
inline bool operator==(const ContactValues& a, const ContactValues& b) {
    return a.fio == b.fio && a.tel1 == b.tel1 && a.tel2 == b.tel2 && a.tel3 == b.tel3 && a.mail1 == b.mail1 &&
           a.mail2 == b.mail2 && a.mail3 == b.mail3 && a.adrLines == b.adrLines && a.dataRojd == b.dataRojd &&
           a.keptDataRojd == b.keptDataRojd;
}

} // namespace store
