#pragma once

// The byte set is io's; this name stays for the picture headers that include it.
#include "io/Bytes.h"
