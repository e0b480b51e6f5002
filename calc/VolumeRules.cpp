#include "VolumeRules.h"
