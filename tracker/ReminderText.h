#pragma once

#include "BirthdayScan.h"

class QPlainTextEdit;

namespace tracker {

// The last line when announcements were left out: "… и ещё N", N of them.
QString moreText(std::int64_t left);

// Puts the announcements of `lists` into the area, list by list, a centred paragraph each, today's red
// and the others grey; after kMostAnnouncements of them, one more line tells how many are left out.
void showAnnouncements(QPlainTextEdit& area, const DayLists& lists);

} // namespace tracker
