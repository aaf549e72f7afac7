// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Platform services the run loop needs. Each program (the window program, the headless
// runner, a test) installs its own before it starts the run loop; both are called only on the
// run loop's slow path, never per instruction.

struct RunLoopHooks {
    // Asks the host to repaint the LCD later; must not block.
    void (*requestRepaint)();
    // Blocks the emulation thread until the window thread wakes it. A wake-up given before
    // the call must be remembered, so that the call then returns at once; a return with no
    // new request is harmless (the run loop sleeps again while the word holds ControlHalt).
    void (*sleepUntilWoken)();
};

extern RunLoopHooks runLoopHooks;
