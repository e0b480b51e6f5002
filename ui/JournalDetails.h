#pragma once

// An entry of the journal told in full, for the details pane of the journal
// window: one "Name : value" line per fact, numbers as the window shows them
// (two decimals, a decimal point).

#include "JournalQuery.h"

#include <QString>

QString journalDetailsText(const JournalRow &row);
