#pragma once

#include <QString>

namespace editor {

// What the editor's save handler calls in the main window; the main window implements it, so the
// editor never depends on the list or the store.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    // Runs the duplicate-name check (it shows its own message) and returns the duplicate flag.
    virtual bool isDuplicateName(const QString& fio) = 0;
    // Store the editor's contact; both raise on a failed file operation.
    virtual void addContact() = 0;
    virtual void updateContact() = 0;
};

} // namespace editor
