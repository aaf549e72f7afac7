/*
 * Defines the one register block the core shares, zeroed at program start.
 */
#include "core/registers.h"

RegisterBlock regs;
