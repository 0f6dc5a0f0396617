#include "ExtUtil.h"
