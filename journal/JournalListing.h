#pragma once

// The journal as a list for people, shared by the window and ovarel-journal
// list: one line per entry, the same columns and words in both.

#include "JournalQuery.h"

#include <QString>
#include <QStringList>

#include <functional>

enum class ListingColumn
{
    Date, // the workstation's local time, to the minute
    Host,
    Sequence,
    Operator,
    Material,
    GramsA, // the real grams, or the planned ones when not weighed
    GramsB,
    Weighing,  // "balance", "saisie", "mixte", "prévue"
    Tolerance, // "dans", "hors", "—"
    LotA,
    LotB,
    Mould,
    State, // "corrigée", "correction" or empty; "refusée par le serveur" added
           // for an entry the shop's server refused, kept on the workstation;
           // "horloge décalée" added when the workstation's clock differed
           // from the server's (ClockGapFlaggedMs)
    Count,
};

QStringList listingHeaders();

// The cells of one entry; `grams` writes a weight as the caller shows numbers.
QStringList listingCells(const JournalRow &row, const std::function<QString(double)> &grams);

// True for the columns of numbers, aligned on the right.
bool isNumberColumn(ListingColumn column);
