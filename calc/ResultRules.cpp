/*
 * Both answers depend on the arguments alone; a NaN volume or density is never complete.
 */
#include "ResultRules.h"

bool isCompleteResult(double volume, double density, bool splitWorked)
{
    return volume > 0 && density > 0 && splitWorked;
}

// A weight of -0 is 0 too.
bool marginsCount(bool volumeRetained, double preparedWeight)
{
    return volumeRetained && preparedWeight != 0;
}
