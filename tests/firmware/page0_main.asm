; SPDX-FileCopyrightText: 2026 The Abacore developers
; SPDX-License-Identifier: GPL-3.0-or-later

; Abacore test firmware, page 0: reset and interrupt vectors, power-on, the idle loop, the
; keypad interrupt handler and the timeline at the bottom of the screen.
;
; What it does, as a user sees it:
;   - powers on from a cold start through the ON key that port 3 reports after reset;
;   - sleeps on HALT until a key event raises an interrupt;
;   - on each interrupt scans the keypad and the ON key, counts the interrupt, adds a column
;     to the timeline (a tall bar when a key was down, a short stub when none was) and
;     shows KEY (last key code), INT (interrupts) and RPT (interrupts with an arrow held);
;   - EXIT switches the LCD off, ON switches it on again;
;   - F5 runs ED 00 at 2000h, which is no Z80 instruction;
;   - F1-F4 are the link partner's commands (link_partner.asm).
;
; The loader overwrites the bytes at 0141h, 0149h and 0158h, so 0100h-01FFh holds nothing.

        include "abacore_test.inc"

        org 0000h
reset:
        di
        jp powerOn

        org 0038h
; Maskable interrupt. Accepting one leaves interrupts enabled here, so the handler turns
; them off first and on again as it leaves.
interruptVector:
        di
        jp interruptEntry

        org 0066h
nmiVector:
        retn

        org 0070h
; The idle loop: sleep until a key event. The instruction after HALT runs before a waiting
; interrupt is taken, and before a stop request ends the run, so it is a NOP: interrupts stay
; enabled, and a state saved after the stop resumes at IDLE_RESUME. A link key's command runs
; here, outside the interrupt.
idle:
        ei
        halt
        nop
        call runLinkCommand
        call redrawIfDirty
        jr idle

        if idle + 3 != IDLE_RESUME
        .error idle loop moved: fix IDLE_RESUME
        endif
        if $ > 0100h
        .error low code runs into the bytes the loader patches
        endif

        org 0200h
; Cold start: stack, interrupt mode, cleared variables and screen, then wait for the ON key
; to be pressed and released, counting the port-3 reads.
powerOn:
        ld sp, STACK_TOP
        im 1
        ld hl, VARS                     ; clear the variables
        ld (hl), 0
        ld de, VARS + 1
        ld bc, VARS_SIZE - 1
        ldir
        ld hl, LCD_RAM                  ; clear the whole display memory
        ld (hl), 0
        ld de, LCD_RAM + 1
        ld bc, 1024 - 1
        ldir
        ld hl, 0
_waitPress:
        inc hl
        in a, (PORT_POWER)
        bit 0, a
        jr z, _notPressed
_waitRelease:
        inc hl
        in a, (PORT_POWER)
        bit 0, a
        jr nz, _waitRelease
        ld (VARS + V_ON_READS), hl
        ld a, LCD_ON
        out (PORT_POWER), a
        ld a, ROWS_IDLE
        out (PORT_KEYPAD), a
        call checkPages
        ld (VARS + V_PAGES), a
        call drawBaseline
        ld ix, VARS
        set F_DIRTY, (ix + V_FLAGS)
        call redrawIfDirty
        jp idle

; Bit 0 clear: the key-event model's ON key is not down. Bit 3 clear as well is the hardware
; timing mode's ON key held (its cold start): its test runs in page 3.
_notPressed:
        bit 3, a
        jr nz, _waitPress
        ld a, HARDWARE_PAGE
        out (PORT_PAGE), a
        jp HW_START

; Reads the first byte of pages 1-7 through the paging window. Returns A with bit n set
; for each page n that holds its own number there; restores the page.
checkPages:
        in a, (PORT_PAGE)
        push af
        ld e, 0
        ld b, 7
_nextPage:
        ld a, b
        out (PORT_PAGE), a
        ld a, (PAGE_NUMBER)
        cp b
        scf
        jr z, _record
        ccf
_record:
        rl e                            ; page 7 first: ends in bit 6, page 1 in bit 0
        djnz _nextPage
        sla e                           ; page n in bit n
        pop af
        out (PORT_PAGE), a
        ld a, e
        ret

; Draws the timeline's baseline across the screen.
drawBaseline:
        ld hl, TIMELINE + TIMELINE_BYTES - LCD_ROW_BYTES
        ld (hl), 0FFh
        ld de, TIMELINE + TIMELINE_BYTES - LCD_ROW_BYTES + 1
        ld bc, LCD_ROW_BYTES - 1
        ldir
        ret

; Redraws the text lines when an interrupt changed what they show, again if one came during
; the drawing. The drawing code lives in page 2: select it, call it through the paging
; window, restore the previous page.
redrawIfDirty:
        ld ix, VARS
_check:
        bit F_DIRTY, (ix + V_FLAGS)
        ret z
        res F_DIRTY, (ix + V_FLAGS)
        in a, (PORT_PAGE)
        push af
        ld a, DISPLAY_PAGE
        out (PORT_PAGE), a
        call DISPLAY_REDRAW
        pop af
        out (PORT_PAGE), a
        jr _check

; The keypad interrupt: count it, scan the keypad and the ON key, act on the key.
keyInterrupt:
        push af
        push bc
        push de
        push hl
        push ix
        push iy
        ld ix, VARS
        inc (ix + V_INTS)
        jr nz, _counted
        inc (ix + V_INTS + 1)
_counted:
        call scanKeypad
        ld (ix + V_DELIVERY), a
        in a, (PORT_POWER)
        bit 0, a
        jr z, _noOnKey
        inc (ix + V_ON_SEEN)
        call lcdSwitchOn
_noOnKey:
        ld a, (ix + V_DELIVERY)
        call addTimelineColumn
        ld a, (ix + V_DELIVERY)
        or a
        jr z, _done
        ld (ix + V_LAST_KEY), a
        cp KEY_F5
        jp z, TRAP_ADDRESS
        call linkKey
        cp KEY_EXIT
        call z, lcdSwitchOff
        ld a, (ix + V_DELIVERY)
        cp KEY_UP + 1
        jr nc, _done
        inc (ix + V_ARROWS)
        jr nz, _done
        inc (ix + V_ARROWS + 1)
_done:
        set F_DIRTY, (ix + V_FLAGS)
        pop iy
        pop ix
        pop hl
        pop de
        pop bc
        pop af
        ei
        reti

; Scans the keypad matrix one row at a time: select row r by clearing bit r of the row mask,
; read the columns; a key pulls its bit low. Returns A = 8 * row + bit + 1, or 0 for no key.
; Leaves no row selected.
scanKeypad:
        ld b, 0                         ; row
        ld d, 0FEh                      ; row mask
_row:
        ld a, d
        out (PORT_KEYPAD), a
        in a, (PORT_KEYPAD)
        cp 0FFh
        jr nz, _found
        rlc d
        inc b
        ld a, b
        cp 7
        jr nz, _row
        xor a
        jr _deselect
_found:
        ld e, 1                         ; bit + 1
_bit:
        rrca
        jr nc, _column
        inc e
        jr _bit
_column:
        ld a, b
        add a, a
        add a, a
        add a, a
        add a, e
_deselect:
        push af
        ld a, ROWS_IDLE
        out (PORT_KEYPAD), a
        pop af
        ret

; LCD off and on through bit 3 of port 3. The display memory keeps its picture meanwhile.
lcdSwitchOff:
        ld a, LCD_OFF
        out (PORT_POWER), a
        set F_LCD_OFF, (ix + V_FLAGS)
        ret

lcdSwitchOn:
        bit F_LCD_OFF, (ix + V_FLAGS)
        ret z
        ld a, LCD_ON
        out (PORT_POWER), a
        res F_LCD_OFF, (ix + V_FLAGS)
        ret

; Moves the timeline one column (8 pixels) to the left and draws the new column at the
; right: a bar for a delivery with a key down (A != 0), a stub for one without.
addTimelineColumn:
        push af
        ld hl, TIMELINE + 1
        ld de, TIMELINE
        ld bc, TIMELINE_BYTES - 1
        ldir
        pop af
        ld hl, columnNoKey
        or a
        jr z, _draw
        ld hl, columnKey
_draw:
        ld iy, TIMELINE + LCD_ROW_BYTES - 1
        ld de, LCD_ROW_BYTES
        ld b, TIMELINE_ROWS
_pixelRow:
        ld a, (hl)
        ld (iy + 0), a
        inc hl
        add iy, de
        djnz _pixelRow
        ret

columnKey:
        db 00h, 7Eh, 7Eh, 7Eh, 7Eh, 7Eh, 7Eh, 7Eh, 7Eh, 7Eh, 7Eh, 7Eh, 7Eh, 0FFh
columnNoKey:
        db 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 00h, 18h, 18h, 18h, 0FFh

        include "link_partner.asm"

; The maskable interrupt, with interrupts disabled: the hardware mode's test has its handler in
; page 3 (which stays selected while it runs), the key-event model's is keyInterrupt.
interruptEntry:
        push af
        ld a, (VARS + V_HW)
        or a
        jr nz, _hardwareInterrupt
        pop af
        jp keyInterrupt
_hardwareInterrupt:
        pop af
        jp HW_INTERRUPT

        if $ > TRAP_ADDRESS
        .error page 0 code runs into the trap
        endif

        org TRAP_ADDRESS
; ED 00 is not a Z80 instruction: the emulator stops here and reports PC 2002h.
trap:
        db 0EDh, 00h

        org 328Ah
versionMark:
        db "10.0"

        org 3FFFh
        db 0FFh                         ; the page is 16 KB long
