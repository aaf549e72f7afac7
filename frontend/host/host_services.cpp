// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frontend/host/host_services.h"

#include "core/host_hooks.h"

namespace {

// Until a program installs its own services, requests go nowhere and no thread can start.
HostThread noThread() { return nullptr; }
bool noWait(HostThread, uint32_t) { return false; }
void noThreadAction(HostThread) {}
void nothing() {}
void noKey(uint8_t, KeyLook) {}
void noPause(uint32_t) {}

}  // namespace

FrontEndHost frontEndHost{noThread, noWait,  noThreadAction, noThreadAction, nothing,
                          nothing,  nothing, nothing,        noKey,          noPause};

void installFrontEndHost(const FrontEndHost& host) {
    frontEndHost = host;
    runLoopHooks.requestRepaint = host.requestRepaint;
    runLoopHooks.sleepUntilWoken = host.sleepEmulation;
}

void postRequest(ControlWord request) {
    controlWord.exchange(request);
    frontEndHost.wakeEmulation();
}
