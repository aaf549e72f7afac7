; SPDX-FileCopyrightText: 2026 The Abacore developers
; SPDX-License-Identifier: GPL-3.0-or-later

; The benchmark's Z80 workload, assembled with pasmo at build time and run from RAM at 8000h.
; Each pass runs a mix close to the calculator's firmware: a sieve (loads, compares, jumps,
; the stack), a bitwise CRC over ROM (CB shifts, DJNZ), BCD Fibonacci numbers (ADC, SBC, DAA),
; shift-and-add multiplication (calls and returns), block moves and a search (LDIR, LDDR, LDI,
; CPIR) and indexed records (IX, IY, indexed bit operations, EXX). Every pass starts from data
; it initialises itself, so all passes execute the same instructions.
;
; The harness sets the number of passes at 8003h and reads the results from the header. The run
; ends with OUT (0FFh),A, which the reference run watches for, followed by the undocumented
; ED 00, which ends the core's run loop as an illegal opcode.

SIEVE_N     EQU 1024            ; candidates 0..1023, a multiple of 256
BCD_LEN     EQU 10              ; bytes per BCD number: 20 digits, lowest byte first
REC_COUNT   EQU 32
REC_SIZE    EQU 8

flags       EQU 0C000h          ; sieve flags, 256-aligned
bcdA        EQU 0C800h          ; two BCD numbers, back to back
bcdB        EQU bcdA + BCD_LEN
recs        EQU 0C900h          ; REC_COUNT records of REC_SIZE bytes
stats       EQU 0CA00h          ; odd and even counts of the records
buf1        EQU 0CB00h
buf2        EQU 0CC00h
buf3        EQU 0CD00h

            ORG 8000h
            JP   main
passes:     DW   1              ; 8003h: passes to run, set by the harness
primes:     DW   0              ; 8005h: primes below SIEVE_N
crc:        DW   0              ; 8007h: CRC-16/CCITT of ROM 0000h-00FFh
sumsq:      DW   0              ; 8009h: sum of the squares 1..64, modulo 10000h
found:      DW   0              ; 800Bh: where CPIR stopped

main:       LD   SP,0FFF0h
            LD   HL,(passes)
outer:      PUSH HL
            CALL sieve
            CALL crc16
            CALL bcdfib
            CALL squares
            CALL moves
            CALL records
            POP  HL
            DEC  HL
            LD   A,H
            OR   L
            JP   NZ,outer
            OUT  (0FFh),A       ; the reference run stops here
            DB   0EDh,00h       ; the core stops here: illegal opcode

; Sieve of Eratosthenes over 0..SIEVE_N-1; counts the primes from 2 on into BC.
sieve:      LD   HL,flags
            LD   (HL),1
            LD   DE,flags+1
            LD   BC,SIEVE_N-1
            LDIR                ; every flag set
            LD   BC,0
            LD   HL,2           ; candidate
sv_next:    PUSH HL
            LD   DE,flags
            ADD  HL,DE
            LD   A,(HL)
            OR   A
            JR   Z,sv_skip
            INC  BC
            POP  DE             ; DE = the prime, the stride
            PUSH DE
sv_strike:  ADD  HL,DE
            LD   A,H
            CP   (flags+SIEVE_N)/256
            JR   NC,sv_skip
            LD   (HL),0
            JR   sv_strike
sv_skip:    POP  HL
            INC  HL
            LD   A,H
            CP   SIEVE_N/256
            JR   C,sv_next
            LD   (primes),BC
            RET

; CRC-16/CCITT (polynomial 1021h, initial FFFFh) of 256 ROM bytes, bit by bit, in DE.
crc16:      LD   HL,0000h
            LD   DE,0FFFFh
            LD   BC,256
crc_byte:   LD   A,(HL)
            XOR  D
            LD   D,A
            PUSH BC
            LD   B,8
crc_bit:    SLA  E
            RL   D
            JR   NC,crc_next
            LD   A,D
            XOR  10h
            LD   D,A
            LD   A,E
            XOR  21h
            LD   E,A
crc_next:   DJNZ crc_bit
            POP  BC
            INC  HL
            DEC  BC
            LD   A,B
            OR   C
            JR   NZ,crc_byte
            LD   (crc),DE
            RET

; Fibonacci numbers in BCD: 40 rounds of A += B, B += A, then B -= A.
bcdfib:     LD   HL,bcdA
            LD   (HL),0
            LD   DE,bcdA+1
            LD   BC,2*BCD_LEN-1
            LDIR
            LD   A,1
            LD   (bcdB),A
            LD   B,40
fib_loop:   PUSH BC
            LD   HL,bcdA
            LD   DE,bcdB
            CALL bcd_add
            LD   HL,bcdB
            LD   DE,bcdA
            CALL bcd_add
            POP  BC
            DJNZ fib_loop
            LD   HL,bcdB
            LD   DE,bcdA
            CALL bcd_sub
            RET

bcd_add:    LD   B,BCD_LEN      ; (HL) += (DE)
            OR   A
ba_loop:    LD   A,(DE)
            ADC  A,(HL)
            DAA
            LD   (HL),A
            INC  HL
            INC  DE
            DJNZ ba_loop
            RET

bcd_sub:    LD   B,BCD_LEN      ; (HL) -= (DE)
            OR   A
bs_loop:    LD   A,(DE)
            LD   C,A
            LD   A,(HL)
            SBC  A,C
            DAA
            LD   (HL),A
            INC  HL
            INC  DE
            DJNZ bs_loop
            RET

; Sum of the squares of 1..64 through an 8 x 8 bit shift-and-add multiplication.
squares:    LD   HL,0
            LD   (sumsq),HL
            LD   C,64
sq_loop:    LD   A,C
            LD   E,C
            CALL mul8
            LD   DE,(sumsq)
            ADD  HL,DE
            LD   (sumsq),HL
            DEC  C
            JR   NZ,sq_loop
            RET

mul8:       LD   HL,0           ; HL := A * E
            LD   D,0
            LD   B,8
mul_bit:    ADD  HL,HL
            RLA
            JR   NC,mul_skip
            ADD  HL,DE
mul_skip:   DJNZ mul_bit
            RET

; Block moves: ROM into RAM, a backward copy, a search, and an unrolled LDI copy.
moves:      LD   HL,0100h
            LD   DE,buf1
            LD   BC,128
            LDIR
            LD   HL,buf1+127
            LD   DE,buf2+127
            LD   BC,128
            LDDR
            LD   HL,buf2
            LD   BC,128
            LD   A,(buf1+100)
            CPIR
            LD   (found),HL
            LD   HL,buf2
            LD   DE,buf3
            LD   BC,16
mv_ldi:     LDI
            LDI
            LDI
            LDI
            JP   PE,mv_ldi
            RET

; Indexed records: fields set up through IX, then three rounds of arithmetic and bit work on
; them, with counts through IY and a mix through the alternate registers.
records:    LD   IY,stats
            LD   (IY+0),0
            LD   (IY+1),0
            LD   IX,recs
            LD   B,REC_COUNT
            LD   C,0
rec_init:   LD   A,C
            ADD  A,C
            ADD  A,C
            LD   (IX+0),A
            LD   A,C
            XOR  55h
            LD   (IX+1),A
            LD   (IX+3),0
            LD   (IX+4),0
            LD   DE,REC_SIZE
            ADD  IX,DE
            INC  C
            DJNZ rec_init
            LD   H,3
rec_round:  LD   IX,recs
            LD   B,REC_COUNT
rec_loop:   LD   A,(IX+0)
            ADD  A,(IX+1)
            LD   (IX+2),A
            INC  (IX+3)
            BIT  0,(IX+2)
            JR   Z,rec_even
            SET  7,(IX+4)
            INC  (IY+0)
            JR   rec_next
rec_even:   RES  7,(IX+4)
            INC  (IY+1)
rec_next:   RLC  (IX+1)
            CALL rec_mix
            LD   DE,REC_SIZE
            ADD  IX,DE
            DJNZ rec_loop
            DEC  H
            JR   NZ,rec_round
            RET

rec_mix:    EXX
            LD   L,(IX+0)
            LD   H,(IX+2)
            ADD  HL,HL
            LD   (IX+5),L
            LD   (IX+6),H
            EXX
            RET

            END
