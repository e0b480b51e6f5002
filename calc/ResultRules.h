#pragma once

// What a result may carry, decided on the job's numbers alone: whether it is
// complete enough for a sheet (and, later, a weighing or a journal entry), and
// whether the casting margins count in it. Both are kept apart from the texts,
// so that the job's numbers, once computed in one place, answer them as well.

// True for a result that may go on paper: a volume above 0, a density above 0
// and a split of the weight into A and B that worked. A volume never retained
// reads 0, so the first visit from the material page is never complete.
bool isCompleteResult(double volume, double density, bool splitWorked);

// True when the casting margins count: a volume was retained and there is a
// weight to prepare. Otherwise the result reads as at the default margins, so
// that a residue is never weighed for a part that has no weight.
bool marginsCount(bool volumeRetained, double preparedWeight);
