#pragma once

// A test of a fault that hangs the program or eats its memory must fail, not stop the whole run. Such a
// test starts with
//     if (!inGuardedChild()) { runInGuardedChild(); return; }
// The current test function and data row then run again in a child copy of this test program, with its
// address space bounded, and the parent fails the row when the child fails, crashes or has not ended
// within `seconds`.
bool inGuardedChild();
void runInGuardedChild(int seconds = 60);
