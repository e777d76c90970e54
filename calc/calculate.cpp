#include "calculate.h"
