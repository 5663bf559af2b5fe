#include "score_server_address.h"
