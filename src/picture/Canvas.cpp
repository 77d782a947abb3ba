#include "picture/Canvas.h"
