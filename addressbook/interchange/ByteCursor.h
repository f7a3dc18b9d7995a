#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstring>
#include <string_view>

namespace interchange {

// Appends to a byte array through a pointer into room made at once: the writers add a few bytes at a
// time, and a QByteArray append per piece costs more than copying the piece. The room asked for must
// hold everything written until finish(), which gives back what was not used.
class ByteCursor {
public:
    ByteCursor(QByteArray& out, qsizetype room) : out_(out), start_(out.size()) {
        out_.resize(start_ + room);
        next_ = out_.data() + start_;
        end_ = out_.data() + out_.size();
    }
    ByteCursor(const ByteCursor&) = delete;
    ByteCursor& operator=(const ByteCursor&) = delete;
    ~ByteCursor() { finish(); }

    void put(char c) {
        Q_ASSERT(next_ < end_);
        *next_++ = c;
    }
    void put(std::string_view bytes) {
        Q_ASSERT(static_cast<qsizetype>(bytes.size()) <= end_ - next_);
        if (bytes.empty()) {
            return; // an empty view may point nowhere, which memcpy must not be given
        }
        std::memcpy(next_, bytes.data(), bytes.size());
        next_ += bytes.size();
    }
    void put(QByteArrayView bytes) { put(std::string_view(bytes.data(), static_cast<std::size_t>(bytes.size()))); }

    // Where the next byte goes, counted from the start of the array, and going back to such a place.
    qsizetype offset() const { return next_ - out_.constData(); }
    void rewind(qsizetype offset) {
        Q_ASSERT(offset <= this->offset());
        next_ = out_.data() + offset;
    }
    // The bytes written from `offset` on.
    std::string_view since(qsizetype offset) const {
        return {out_.constData() + offset, static_cast<std::size_t>(next_ - out_.constData() - offset)};
    }

    // Room for `count` bytes written straight to memory; advance() tells how many were.
    char* raw(qsizetype count) {
        Q_ASSERT(count <= end_ - next_);
        (void)count;
        return next_;
    }
    void advance(qsizetype count) {
        Q_ASSERT(count <= end_ - next_);
        next_ += count;
    }

    void finish() {
        if (next_ != nullptr) {
            out_.truncate(next_ - out_.constData());
            next_ = nullptr;
        }
    }

private:
    QByteArray& out_;
    qsizetype start_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

} // namespace interchange
