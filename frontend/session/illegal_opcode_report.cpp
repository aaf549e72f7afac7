#include "frontend/session/illegal_opcode_report.h"

#include <cstdio>

void formatIllegalOpcodeReport(uint16_t pc, char (&text)[illegalOpcodeReportCapacity]) {
    std::snprintf(text, sizeof text, "Illegal Z80 opcode at PC 0x%x", unsigned(pc));
}
