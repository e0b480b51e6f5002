#include "CatalogueTable.h"
