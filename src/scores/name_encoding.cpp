#include "name_encoding.h"
