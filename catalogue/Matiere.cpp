#include "Matiere.h"
