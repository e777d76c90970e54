#include "field_number.h"
