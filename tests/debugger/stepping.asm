; SPDX-FileCopyrightText: 2026 The Abacore developers
; SPDX-License-Identifier: GPL-3.0-or-later

; The debugger tests' fixture: a page-0 program with a call, a loop, a block move, a restart,
; nested calls, memory and port accesses, an interrupt handler and an illegal opcode, each
; behind a label that the tests read from pasmo's symbol table.
        org 0
        jp main

        org 0x10
restart10:
        inc c
        ret

        org 0x38
interrupt:
        push af
        ld a, 0x55
        ld (0x8400), a
        pop af
        ei
        ret

        org 0x60
main:   ld sp, 0xFFF0
setA:   ld a, 1
callSub1:
        call sub1
after1: ld b, 3
loop:   inc a
loopEnd:
        djnz loop
afterLoop:
        ld hl, 0x8100
        ld de, 0x8200
        ld bc, 4
block:  ldir
afterBlock:
        rst 0x10
afterRestart:
store:  ld (0x8300), a
load:   ld a, (0x8301)
portOut:
        out (5), a
portIn: in a, (3)
callOuter:
        call outer
afterOuter:
        im 1
        ei
callSub2:
        call sub2
afterSub2:
        di
        nop
bad:    db 0xED, 0x77

sub1:   push af
        inc a
        pop af
        ret

outer:  push bc
callInner:
        call inner
afterInner:
        pop bc
        ret

inner:  nop
        nop
        ret

; OUT (10h) is where the tests post an interrupt request, as the timer would.
sub2:   out (0x10), a
        nop
        nop
        ret
