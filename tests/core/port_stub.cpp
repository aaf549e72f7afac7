// The core's tests run the processor without the calculator's ports: IN reads the values a
// test sets, OUT records what was written.
#include "tests/core/port_stub.h"

PortStub portStub;

uint8_t portIn(uint8_t port) {
    portStub.lastInPort = port;
    ++portStub.inCount;
    return portStub.inValue[port];
}

void portOut(uint8_t port, uint8_t value) {
    portStub.outLog.push_back({port, value});
}
