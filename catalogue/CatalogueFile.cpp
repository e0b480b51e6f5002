#include "CatalogueFile.h"
