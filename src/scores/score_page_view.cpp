#include "score_page_view.h"
