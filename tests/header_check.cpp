// SPDX-License-Identifier: MIT
#include "header_check.c"
