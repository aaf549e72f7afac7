; SPDX-FileCopyrightText: 2026 The Abacore developers
; SPDX-License-Identifier: GPL-3.0-or-later

; Abacore test firmware, page 3: the test of the hardware timing mode, entered from the
; power-on when port 3 shows the ON key the hardware mode's way (bit 3 clear while held).
; Besides its page number in its first byte it holds:
;   - the start: waits for the ON key's release, lets the timer and the ON key interrupt
;     (port 3 = 0Fh), sets the contrast to 16 and draws three pictures at E000h, E400h and
;     E800h, then runs the busy loop for ever;
;   - the interrupt handler (page 0's vector calls it while V_HW is set): for a timer
;     interrupt (port 3 bit 2) it acknowledges it as documented (port 3 written with bit 2
;     clear, then set again), counts it, shows the next picture through port 0, blinks the
;     cursor and reads the contrast keys; for an ON interrupt (bit 0) it acknowledges it the
;     same way with bit 0 and counts it;
;   - the busy loop: a loop of BUSY_ROUNDS x 26 - 5 T-states (599,997: 20 timer periods) that
;     records how many timer interrupts came while it ran.
; The pictures make the grey test: columns 0-31 are lit in all three (the shade of lit time
; 6/6), 32-63 in the first two (4/6), 64-95 in the first (2/6), 96-127 in none. Rows 40-47,
; columns 16-23 hold the cursor, which blinks every HW_BLINK_TICKS interrupts; up and down
; raise and lower the contrast (port 2, 0-31) by one for each press.

        include "abacore_test.inc"

HW_POWER_ON     equ 0Fh         ; port 3: LCD on, timer and ON interrupts let through
HW_ACK_TIMER    equ 0Bh         ; ... with the timer's bit clear: acknowledges it
HW_ACK_ON       equ 0Eh         ; ... with the ON key's bit clear
HW_PICTURE_0    equ 0E000h
HW_PORT0_FIRST  equ 20h         ; port 0 shows C000h + 100h * value: E000h
HW_PORT0_STEP   equ 04h         ; 1 KB to the next picture
HW_BLINK_TICKS  equ 100         ; half a second at 200 Hz
HW_CURSOR       equ 40 * LCD_ROW_BYTES + 2
BUSY_ROUNDS     equ 23077       ; 23077 x 26 - 5 = 599,997 T-states (the last JR 7)
KEY_ROW_ARROWS  equ 0FEh        ; port 1: row 0, the arrows
ARROW_DOWN_BIT  equ 0
ARROW_UP_BIT    equ 3

        org PAGE_NUMBER
        db 3
        jp hwStart                      ; HW_START
        jp hwInterrupt                  ; HW_INTERRUPT

; Entered with page 3 selected, the stack set, interrupt mode 1 and interrupts disabled.
hwStart:
        if $ != HW_START + 6 || HW_INTERRUPT != HW_START + 3
        .error page 3 entry points moved: fix abacore_test.inc
        endif
        ld hl, 0
_hwWaitRelease:
        inc hl
        in a, (PORT_POWER)
        bit 3, a
        jr z, _hwWaitRelease
        ld (VARS + V_ON_READS), hl
        ld ix, VARS
        ld (ix + V_HW), 1
        ld (ix + V_HW_BLINK), HW_BLINK_TICKS
        ld a, 16
        ld (ix + V_HW_CONTRAST), a
        out (PORT_CONTRAST), a
        call drawPictures
        ld a, HW_PORT0_FIRST
        out (PORT_LCD_BASE), a
        ld a, ROWS_IDLE
        out (PORT_KEYPAD), a
        ld a, HW_POWER_ON
        out (PORT_POWER), a
        ei
_hwBusy:
        ld a, (VARS + V_HW_TICKS)
        ld e, a
        ld bc, BUSY_ROUNDS
_hwRound:                               ; 26 T-states a round
        dec bc                          ; 6
        ld a, b                         ; 4
        or c                            ; 4
        jr nz, _hwRound                 ; 12 (7 on the last)
        ld a, (VARS + V_HW_TICKS)
        sub e
        ld (VARS + V_HW_BUSY), a
        ld hl, VARS + V_HW_ROUNDS
        inc (hl)
        jr _hwBusy

; The three pictures, one after the other from HW_PICTURE_0: each row is four bytes of each
; of its four column bands, lit (FFh) or not.
drawPictures:
        ld hl, HW_PICTURE_0
        ld c, 3                         ; pictures left: 3, 2, 1
_picture:
        ld b, 64
_pictureRow:
        ld a, 0FFh                      ; columns 0-31: every picture
        call _band
        ld a, c                         ; columns 32-63: the first two (c = 3, 2)
        cp 2
        sbc a, a
        cpl
        call _band
        ld a, c                         ; columns 64-95: the first (c = 3)
        cp 3
        sbc a, a
        cpl
        call _band
        xor a                           ; columns 96-127: none
        call _band
        djnz _pictureRow
        dec c
        jr nz, _picture
        ret
_band:
        ld (hl), a
        inc hl
        ld (hl), a
        inc hl
        ld (hl), a
        inc hl
        ld (hl), a
        inc hl
        ret

; The interrupt handler, jumped to from 0038h with the registers as the interrupted code had
; them. Accepting the interrupt has disabled interrupts; EI before RETI lets the next one in
; only after the return.
hwInterrupt:
        push af
        push bc
        push de
        push hl
        push ix
        ld ix, VARS
        in a, (PORT_POWER)
        ld b, a
        bit 2, b
        call nz, hwTimer
        bit 0, b
        call nz, hwOnKey
        pop ix
        pop hl
        pop de
        pop bc
        pop af
        ei
        reti

hwTimer:
        ld a, HW_ACK_TIMER
        out (PORT_POWER), a
        ld a, HW_POWER_ON
        out (PORT_POWER), a
        inc (ix + V_HW_TICKS)
        jr nz, _hwCounted
        inc (ix + V_HW_TICKS + 1)
_hwCounted:
        ld a, (ix + V_HW_PICTURE)       ; the next picture: 0, 1, 2, 0, ...
        inc a
        cp 3
        jr c, _hwShow
        xor a
_hwShow:
        ld (ix + V_HW_PICTURE), a
        ld c, a
        add a, a
        add a, a                        ; x HW_PORT0_STEP
        add a, HW_PORT0_FIRST
        out (PORT_LCD_BASE), a
        dec (ix + V_HW_BLINK)
        call z, hwBlink
        jp hwContrastKeys

; The cursor in all three pictures, so that it blinks black and clear whichever is shown.
hwBlink:
        ld (ix + V_HW_BLINK), HW_BLINK_TICKS
        ld hl, HW_PICTURE_0 + HW_CURSOR
        ld c, 3
_hwBlinkPicture:
        push hl
        ld de, LCD_ROW_BYTES
        ld b, 8
_hwBlinkRow:
        ld a, (hl)
        cpl
        ld (hl), a
        add hl, de
        djnz _hwBlinkRow
        pop hl
        ld de, 1024
        add hl, de
        dec c
        jr nz, _hwBlinkPicture
        ret

; Up and down, each press (a key found down that was up at the last interrupt) one step of
; the contrast, kept within 0-31.
hwContrastKeys:
        ld a, KEY_ROW_ARROWS
        out (PORT_KEYPAD), a
        in a, (PORT_KEYPAD)
        cpl                             ; a set bit: the key is down
        ld c, a
        ld a, ROWS_IDLE
        out (PORT_KEYPAD), a
        ld a, (ix + V_HW_KEYS)
        cpl
        and c                           ; down now, up before
        ld (ix + V_HW_KEYS), c
        ld c, a
        ld a, (ix + V_HW_CONTRAST)
        bit ARROW_UP_BIT, c
        jr z, _hwNotUp
        cp 31
        jr nc, _hwNotUp
        inc a
_hwNotUp:
        bit ARROW_DOWN_BIT, c
        jr z, _hwNotDown
        or a
        jr z, _hwNotDown
        dec a
_hwNotDown:
        ld (ix + V_HW_CONTRAST), a
        out (PORT_CONTRAST), a
        ret

hwOnKey:
        ld a, HW_ACK_ON
        out (PORT_POWER), a
        ld a, HW_POWER_ON
        out (PORT_POWER), a
        inc (ix + V_HW_ON)
        ret

        if $ > 7FFFh
        .error page 3 is full
        endif

        org 7FFFh
        db 0FFh                         ; the page is 16 KB long
