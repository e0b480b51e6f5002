#include "SentenceText.h"
