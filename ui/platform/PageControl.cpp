#include "PageControl.h"
