/*
 * Defines the static machine image, whose RAM and latches start zeroed.
 */
#include "core/state_image.h"

StateFile stateImage;
