#include "SimOptions.h"
