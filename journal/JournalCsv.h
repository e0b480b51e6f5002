#pragma once

// The journal as CSV, for spreadsheets and audits, with the conventions of
// ovarel-catalogue: UTF-8, one header row, RFC 4180 quoting, a text a
// spreadsheet would run as a formula preceded by "'"; the plain form with ","
// and ".", LF line ends; the French form with ";" and ",", a byte-order mark
// and CRLF line ends. The columns are journalCsvColumns(), one entry a row,
// newest first.

#include "CsvText.h"
#include "JournalQuery.h"
#include "JournalStore.h"

#include <QIODevice>
#include <QStringList>

#include <atomic>
#include <string>

// The header row's names, in column order.
QStringList journalCsvColumns();

// One entry's row, with its line end.
std::string journalCsvRow(const JournalRow &row, CsvForm form);

// The header row, with the byte-order mark of the French form and its line end.
std::string journalCsvHeader(CsvForm form);

// Writes the entries of `filter` to `out`, fetched `pageSize` at a time;
// returns how many. Throws JournalError when the journal cannot be read or
// `out` written. When `*cancelled` turns true it stops between two pages and
// returns -1.
qint64 writeJournalCsv(JournalStore &store, const JournalFilter &filter, CsvForm form,
                       QIODevice &out, const std::atomic<bool> *cancelled = nullptr,
                       int pageSize = 2000);
