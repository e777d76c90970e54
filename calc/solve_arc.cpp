#include "solve_arc.h"
