#pragma once

namespace contacts {

// The writer lock of "Base.dat": a book has one writer at a time, so what a writer read before
// writing (a free slot, the end of the file, a slot's contact) stays as read. It is one byte far past
// any slot a book can have, so it never meets a slot's lock, while a lock another program takes on the
// whole file covers it as well. Writers take it before any slot's lock, and so does an open finishing
// a killed writer's entry: with one order, no two opens can wait for each other.

// Takes it at once or returns false.
bool tryTakeWriterLock(int fd);
// Takes it, waiting for at most lockPatience(); IoError when another writer keeps it. Writers that
// wait take turns with one that lets it go and asks again at once, which would otherwise keep it for
// as long as it goes on writing.
void takeWriterLock(int fd);
void dropWriterLock(int fd);

} // namespace contacts
