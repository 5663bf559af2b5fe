#include "score_client.h"
