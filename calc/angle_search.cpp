#include "angle_search.h"
