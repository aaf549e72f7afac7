#pragma once
// libz80ex running the workload through the calculator's memory map: reads translate with the
// ROM page into romImage, writes go to its own RAM at address & 0x7FFF. IN reads 0xFF; an OUT to
// workloadDonePort ends the run.

#include <cstdint>

// Runs from PC 0x8000 on the given RAM image until the workload's final OUT, and returns the
// number of whole instructions executed (each pass of a repeating block instruction counts as
// one, as on the chip). The RAM image is left as the run leaves it.
uint64_t runZ80ex(uint8_t* ramImage, uint8_t page);
