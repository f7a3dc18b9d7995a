#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace editor {

// The multi-line address field. The stored address holds at most 255 bytes with every line break
// written as CR LF, so the field counts each break as two characters and refuses typing, pasting
// or dropping beyond that, and any text that code page 1251 cannot hold.
class AddressMemo : public QPlainTextEdit {
public:
    static constexpr int kLimit = 255;

    explicit AddressMemo(QWidget* parent = nullptr);

    QStringList lines() const;
    void setLines(const QStringList& lines);
    // The length as stored: characters plus one more for each line break.
    int storedLength() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int room() const;
    bool accepts(const QString& text) const;
    void insertLineBreak();
};

} // namespace editor
