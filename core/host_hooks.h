// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Platform services the run loop needs. Each program (the window program, the headless
// runner, a test) installs its own before it starts the run loop; all are called only on the
// run loop's slow path, never per instruction.

struct RunLoopHooks {
    // Asks the host to repaint the LCD later; must not block.
    void (*requestRepaint)();
    // Blocks the emulation thread until the window thread wakes it. A wake-up given before
    // the call must be remembered, so that the call then returns at once; a return with no
    // new request is harmless (the run loop sleeps again while the word holds ControlHalt).
    void (*sleepUntilWoken)();
    // Runs the window thread's job of a ControlJob or ControlJobHalted request on the
    // emulation thread, between two instructions, with the register block whole (PC up to
    // date). `halted`: the processor sleeps on a halt. Returns whether it is to sleep on a halt
    // afterwards (a job that put another machine state in place decides); the run loop then
    // re-derives its fetch position from PC and the ROM page.
    bool (*service)(bool halted);
};

extern RunLoopHooks runLoopHooks;
