#include "MainFixture.h"
